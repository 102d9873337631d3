#pragma once
// The MPI part of polycone-cli, a shared object of its own
// (polycone-cli-mpi.so, cli/mpi_driver.cpp) that polycone-cli opens
// (cli/processes.cpp) only when a launcher started it as one of several
// processes. It hands over the calls of cli/mpi_driver.h as one table.
//
// Why a plugin rather than a second program that the launcher names: with
// the plugin `mpirun -np K polycone-cli FILE` stays the command, one program
// holds the whole front end, and a script or a man page has one name to
// know; the only price is one dlopen, paid by runs that start MPI anyway.
// A second program would make users say which one to start, or make
// polycone-cli exec it (a second start-up per rank) and ship the front end
// twice.

#include "dirichlet/dirichlet_data.h"
#include "dirichlet/dirichlet_polyhedron.h"

#include <atomic>
#include <functional>
#include <string>

namespace pc {

template <int N>
using RunDirichletCall = std::string (*)(DirichletPolyhedron<N>& driver,
                                         const DirichletData<N>& data, int workers,
                                         std::atomic<bool>& stop);

struct TMpiCalls {
    const char* version; // the POLYCONE_VERSION the plugin was built with
    void (*joinProcesses)(int& argc, char**& argv);
    std::string (*shareStandardInput)(const std::function<std::string()>& read);
    void (*takePart)(bool dirichlet);
    RunDirichletCall<4> runDirichlet4;
    RunDirichletCall<3> runDirichlet3;
    int (*finishProcesses)(int status);
};

// The plugin's only exported symbol, looked up by this name.
inline constexpr char kMpiCallsSymbol[] = "PolyconeCliMpiCalls";
using MpiCallsEntry = const TMpiCalls* (*)();

} // namespace pc
