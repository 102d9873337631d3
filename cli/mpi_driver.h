#pragma once
// polycone-cli as one of several processes started by mpirun. Every process
// (rank) reads the same input (standard input: rank 0 reads it and hands it
// on). A Dirichlet computation is shared among them:
// each takes its share of the words (of the orbit's shards with --orbit) and
// reduces it with its own workers, rank 0 merges and alone writes; the
// others' standard output is thrown away and their standard error kept aside,
// so that a failure is told once, by rank 0. Any other input is computed by
// rank 0 alone. A stop or a failure on any rank ends every rank.
//
// Built without MPI, started without mpirun or with one rank, there is one
// process and every call below behaves as if there were no others.

#include "dirichlet/dirichlet_data.h"
#include "dirichlet/dirichlet_polyhedron.h"

#include <atomic>
#include <functional>
#include <string>

namespace pc {

// Thrown on a process that has nothing more to do: rank 0 computes the input
// alone, or another rank failed and rank 0 told why, or the shared result
// is rank 0's to write. main() ends the process with FinishProcesses(status).
// Not a std::exception, so that no handler of the computation takes it for a
// failure.
struct TLeaveQuietly {
    int status;
};

// What a launcher (mpirun) told this process in its environment: the number
// of processes it started (0 without a launcher) and this one's rank (0).
int RanksOfLauncher();
int RankOfLauncher();

// Joins the processes when mpirun started more than one.
void JoinProcesses(int& argc, char**& argv);

// Standard input, as rank 0 reads it with `read`, on every rank: mpirun
// passes standard input to rank 0 alone. When rank 0's reading fails (its
// exception goes on from there), the other ranks throw TLeaveQuietly.
std::string ShareStandardInput(const std::function<std::string()>& read);

// After this process has read the input: returns when it takes part in the
// computation, throws TLeaveQuietly otherwise.
void TakePart(bool dirichlet);

// Runs the Dirichlet computation on driver (link set by the caller, share
// set here) with `workers` workers per process and waits for it. Returns ""
// or the failure's message, the same on every process; after a stop on any
// process, `stop` is set on all. On success rank 0's driver holds the merged
// result and the distinct points of all the processes; the others throw
// TLeaveQuietly.
template <int N>
std::string RunDirichlet(DirichletPolyhedron<N>& driver, const DirichletData<N>& data, int workers,
                         std::atomic<bool>& stop);

// The exit status of this process; with others that computed together, the
// worst of all of theirs.
int FinishProcesses(int status);

// One process: start, wait.
template <int N>
std::string RunDirichletAlone(DirichletPolyhedron<N>& driver, const DirichletData<N>& data,
                              int workers) {
    const std::string refused = driver.ComputePolyhedralCone(data, workers);
    return refused.empty() ? driver.Wait() : refused;
}

} // namespace pc
