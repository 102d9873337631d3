// The calls of cli/mpi_driver.h in polycone-cli. A run that no launcher
// started with several ranks is one process and loads no MPI library:
// Open MPI's libraries cost more start-up time than the whole computation of
// a small input. Under mpirun with more than one rank, the MPI part
// (cli/mpi_plugin.h) is opened from the program's private library folder
// and every call goes to it.
//
// Built without MPI (POLYCONE_CLI_MPI_PLUGIN undefined) every process is
// alone, whatever started it.

#include "cli/mpi_driver.h"
#include "cli/mpi_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(POLYCONE_CLI_MPI_PLUGIN)
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace pc {

namespace {

const TMpiCalls* mpi = nullptr; // set when this process joined others

#if defined(POLYCONE_CLI_MPI_PLUGIN)

int RanksOfLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"})
        if (const char* value = std::getenv(name)) return std::atoi(value);
    return 1;
}

[[noreturn]] void CannotLoad(const std::string& why) {
    std::fprintf(stderr, "polycone-cli: started as one of %d processes, but its MPI part %s\n",
                 RanksOfLauncher(), why.c_str());
    std::exit(1);
}

// The plugin lies at a fixed place relative to the program, in the build
// tree as where it is installed, so that a moved or unpacked installation
// finds its own.
const TMpiCalls* LoadMpiPart() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        CannotLoad("cannot be found: /proc/self/exe is unreadable");
    path.resize(static_cast<std::size_t>(length));
    path.erase(path.rfind('/') + 1);
    path += POLYCONE_CLI_MPI_PLUGIN;
    // Global: Open MPI's own components, which it opens in turn, look for
    // its symbols there.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) CannotLoad(std::string("cannot be loaded: ") + dlerror());
    const auto entry = reinterpret_cast<MpiCallsEntry>(dlsym(handle, kMpiCallsSymbol));
    if (!entry) CannotLoad(path + " is not polycone-cli's MPI part");
    const TMpiCalls* calls = entry();
    if (std::strcmp(calls->version, POLYCONE_VERSION) != 0)
        CannotLoad(path + " is of version " + calls->version + ", not " + POLYCONE_VERSION);
    return calls;
}

#endif

} // namespace

void JoinProcesses(int& argc, char**& argv) {
#if defined(POLYCONE_CLI_MPI_PLUGIN)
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
