// The calls of cli/mpi_driver.h in polycone-cli. A run that no launcher
// started with several ranks is one process and loads no MPI library:
// Open MPI's libraries cost more start-up time than the whole computation of
// a small input. Under mpirun with more than one rank, the MPI part
// (cli/mpi_plugin.h) is opened from the program's private library folder
// (cli/private_part.h) and every call goes to it.
//
// Built without MPI (POLYCONE_CLI_WITH_MPI undefined) every process is
// alone, whatever started it.

#include "cli/mpi_driver.h"
#include "cli/mpi_plugin.h"
#include "cli/private_part.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pc {

namespace {

const TMpiCalls* mpi = nullptr; // set when this process joined others

#if defined(POLYCONE_CLI_WITH_MPI)

[[noreturn]] void CannotLoad(const std::string& why) {
    std::fprintf(stderr, "polycone-cli: started as one of %d processes, but its MPI part %s\n",
                 RanksOfLauncher(), why.c_str());
    std::exit(1);
}

const TMpiCalls* LoadMpiPart() {
    MpiCallsEntry entry = nullptr;
    try {
        // Global: Open MPI's own components, which it opens in turn, look
        // for its symbols there.
        entry = reinterpret_cast<MpiCallsEntry>(
            PrivatePartSymbol("polycone-cli-mpi.so", kMpiCallsSymbol, true));
    } catch (const std::runtime_error& e) {
        CannotLoad(std::string("cannot be loaded: ") + e.what());
    }
    const TMpiCalls* calls = entry();
    if (std::strcmp(calls->version, POLYCONE_VERSION) != 0)
        CannotLoad(std::string("is of version ") + calls->version + ", not " + POLYCONE_VERSION);
    return calls;
}

#endif

} // namespace

int RanksOfLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"})
        if (const char* value = std::getenv(name)) return std::atoi(value);
    return 0;
}

int RankOfLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_RANK", "PMI_RANK"})
        if (const char* value = std::getenv(name)) return std::atoi(value);
    return 0;
}

void JoinProcesses(int& argc, char**& argv) {
#if defined(POLYCONE_CLI_WITH_MPI)
    if (RanksOfLauncher() <= 1) return;
    mpi = LoadMpiPart();
    mpi->joinProcesses(argc, argv);
#endif
}

std::string ShareStandardInput(const std::function<std::string()>& read) {
    return mpi ? mpi->shareStandardInput(read) : read();
}

void TakePart(bool dirichlet) {
    if (mpi) mpi->takePart(dirichlet);
}

template <int N>
std::string RunDirichlet(DirichletPolyhedron<N>& driver, const DirichletData<N>& data, int workers,
                         std::atomic<bool>& stop) {
    if (!mpi) return RunDirichletAlone<N>(driver, data, workers);
    if constexpr (N == 4)
        return mpi->runDirichlet4(driver, data, workers, stop);
    else
        return mpi->runDirichlet3(driver, data, workers, stop);
}

int FinishProcesses(int status) {
    return mpi ? mpi->finishProcesses(status) : status;
}

template std::string RunDirichlet<4>(DirichletPolyhedron<4>&, const DirichletData<4>&, int,
                                     std::atomic<bool>&);
template std::string RunDirichlet<3>(DirichletPolyhedron<3>&, const DirichletData<3>&, int,
                                     std::atomic<bool>&);

} // namespace pc
