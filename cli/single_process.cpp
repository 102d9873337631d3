// polycone-cli built without MPI: one process, whatever started it.

#include "cli/mpi_driver.h"

namespace pc {

void JoinProcesses(int&, char**&) {}

std::string ShareStandardInput(const std::function<std::string()>& read) {
    return read();
}

void TakePart(bool) {}

template <int N>
std::string RunDirichlet(DirichletPolyhedron<N>& driver, const DirichletData<N>& data, int workers,
                         std::atomic<bool>&) {
    return RunDirichletAlone<N>(driver, data, workers);
}

int FinishProcesses(int status) {
    return status;
}

template std::string RunDirichlet<4>(DirichletPolyhedron<4>&, const DirichletData<4>&, int,
                                     std::atomic<bool>&);
template std::string RunDirichlet<3>(DirichletPolyhedron<3>&, const DirichletData<3>&, int,
                                     std::atomic<bool>&);

} // namespace pc
