// The MPI part of polycone-cli (cli/mpi_plugin.h), which polycone-cli opens
// when a launcher started several ranks. Only the process's main thread calls MPI,
// except during an orbit run, when the barrier completion of the workers
// exchanges the keys of each level while the main thread only waits on the
// driver; so the calls never overlap (MPI_THREAD_SERIALIZED).

#include "cli/mpi_driver.h"
#include "cli/mpi_plugin.h"

#include "dirichlet/dirichlet_orbit.h"

#include <mpi.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pc {

namespace {

using namespace std::chrono_literals;

struct TProcessState {
    int rank = 0;
    int ranks = 1;
    bool joined = false;             // MPI is initialised: mpirun started more than one process
    bool met = false;                // every rank has told the others what it read
    bool together = false;           // they compute a Dirichlet input together
    std::FILE* keptErrors = nullptr; // rank != 0: its standard error, set aside
};

TProcessState processes;

// The last "polycone-cli: ..." line this rank wrote to its kept standard
// error, which is what rank 0 says for it.
std::string LastMessage() {
    if (!processes.keptErrors) return "";
    std::fflush(stderr);
    struct stat st {};
    const int fd = fileno(processes.keptErrors);
    if (fstat(fd, &st) != 0 || st.st_size <= 0) return "";
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t got = pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::string last;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, 13, "polycone-cli:") == 0) last = text.substr(at, end - at);
        at = end + 1;
    }
    return last;
}

// Rank `from`'s text, on every rank.
std::string Broadcast(std::string text, int from) {
    int length = static_cast<int>(text.size());
    MPI_Bcast(&length, 1, MPI_INT, from, MPI_COMM_WORLD);
    text.resize(length);
    MPI_Bcast(text.data(), length, MPI_CHAR, from, MPI_COMM_WORLD);
    return text;
}

// Every rank's bytes, concatenated on `root` in rank order; counts[r] is
// rank r's share there.
std::string Gather(const std::string& mine, int root, std::vector<int>& counts) {
    if (mine.size() > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc(); // more than one message can hold
    const int count = static_cast<int>(mine.size());
    counts.assign(processes.ranks, 0);
    MPI_Gather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, root, MPI_COMM_WORLD);
    std::vector<int> at(processes.ranks, 0);
    int64_t total = 0;
    for (int r = 0; r < processes.ranks; ++r) {
        at[r] = static_cast<int>(total);
        total += counts[r];
    }
    if (total > INT_MAX) throw std::bad_alloc();
    std::string all(processes.rank == root ? static_cast<std::size_t>(total) : 0, '\0');
    MPI_Gatherv(mine.data(), count, MPI_CHAR, all.data(), counts.data(), at.data(), MPI_CHAR, root,
                MPI_COMM_WORLD);
    return all;
}

// What a rank has when the ranks meet after reading the input.
enum TKind : int { kEnded = 0, kDirichlet = 1, kOther = 2 };

// Every rank calls it once: when it has read the input (TakePart), or when
// it ends before that (FinishProcesses). Returns the status with which this
// rank leaves, or -1 when it goes on to compute.
int Meet(TKind kind, int status) {
    processes.met = true;
    const int mine[2] = {kind, status};
    std::vector<int> all(2 * processes.ranks);
    MPI_Allgather(mine, 2, MPI_INT, all.data(), 2, MPI_INT, MPI_COMM_WORLD);
    auto kindOf = [&](int r) { return all[2 * r]; };

    if (kindOf(0) == kOther) return processes.rank == 0 ? -1 : 0;
    if (kindOf(0) == kEnded) return all[1];
    int failed = -1;
    for (int r = 1; r < processes.ranks && failed < 0; ++r)
        if (kindOf(r) != kDirichlet) failed = r;
    if (failed < 0) {
        processes.together = true;
        return -1;
    }
    // Rank 0 tells the first rank's reason that the run cannot go on.
    std::string why = processes.rank == failed ? LastMessage() : std::string();
    why = Broadcast(why, failed);
    if (processes.rank == 0) {
        if (kindOf(failed) == kOther)
            why = "polycone-cli: rank " + std::to_string(failed) +
                  " read another input than rank 0 (the same files on every node, please)";
        else if (why.empty())
            why = "polycone-cli: rank " + std::to_string(failed) + " ended before the computation";
        std::fprintf(stderr, "%s\n", why.c_str());
    }
    return 1;
}

// Waits for a non-blocking call while sleeping: MPI's own wait polls, and a
// rank that waits for a slower one would take a core from the workers.
void Await(MPI_Request& request) {
    int done = 0;
    for (;;) {
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done) return;
        std::this_thread::sleep_for(1ms);
    }
}

// The keys of an orbit level, sent to the ranks of their shards.
bool ExchangeKeys(std::vector<std::string>& out, std::vector<std::string>& in, bool halt) {
    const int ranks = processes.ranks;
    int stopHere = halt ? 1 : 0, stopAny = 0;
    MPI_Request request;
    MPI_Iallreduce(&stopHere, &stopAny, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD, &request);
    Await(request);
    std::vector<int> sendCounts(ranks), recvCounts(ranks), sendAt(ranks), recvAt(ranks);
    std::string sending;
    for (int r = 0; r < ranks; ++r) {
        if (out[r].size() > static_cast<std::size_t>(INT_MAX) - sending.size())
            throw std::bad_alloc();
        sendAt[r] = static_cast<int>(sending.size());
        sendCounts[r] = static_cast<int>(out[r].size());
        sending += out[r];
    }
    MPI_Ialltoall(sendCounts.data(), 1, MPI_INT, recvCounts.data(), 1, MPI_INT, MPI_COMM_WORLD,
                  &request);
    Await(request);
    int64_t total = 0;
    for (int r = 0; r < ranks; ++r) {
        recvAt[r] = static_cast<int>(total);
        total += recvCounts[r];
    }
    if (total > INT_MAX) throw std::bad_alloc();
    std::string received(static_cast<std::size_t>(total), '\0');
    MPI_Ialltoallv(sending.data(), sendCounts.data(), sendAt.data(), MPI_CHAR, received.data(),
                   recvCounts.data(), recvAt.data(), MPI_CHAR, MPI_COMM_WORLD, &request);
    Await(request);
    for (int r = 0; r < ranks; ++r)
        in[r].assign(received, recvAt[r], recvCounts[r]);
    return stopAny != 0;
}

} // namespace

// polycone-cli calls it only when the launcher started more than one rank: a
// lone process does without MPI, whose start-up costs time, and without a
// launcher Open MPI would start a daemon.
void JoinProcesses(int& argc, char**& argv) {
    int provided = MPI_THREAD_SINGLE;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
    processes.joined = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &processes.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &processes.ranks);
    if (provided < MPI_THREAD_SERIALIZED) {
        if (processes.rank == 0)
            std::fprintf(stderr, "polycone-cli: this MPI library cannot serve threads\n");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    if (processes.rank != 0) {
        const int nowhere = open("/dev/null", O_WRONLY);
        if (nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
            close(nowhere);
        }
        processes.keptErrors = std::tmpfile();
        if (processes.keptErrors) {
            std::fflush(stderr);
            dup2(fileno(processes.keptErrors), STDERR_FILENO);
        }
    }
}

std::string ShareStandardInput(const std::function<std::string()>& read) {
    if (!processes.joined) return read();
    int failed = 1;
    std::string bytes;
    if (processes.rank == 0) {
        try {
            bytes = read();
            if (bytes.size() > static_cast<std::size_t>(INT_MAX))
                throw std::bad_alloc(); // more than one message can hold
            failed = 0;
        } catch (...) {
            MPI_Bcast(&failed, 1, MPI_INT, 0, MPI_COMM_WORLD);
            throw;
        }
    }
    MPI_Bcast(&failed, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (failed) throw TLeaveQuietly{1};
    return Broadcast(std::move(bytes), 0);
}

void TakePart(bool dirichlet) {
    if (!processes.joined) return;
    const int status = Meet(dirichlet ? kDirichlet : kOther, 0);
    if (status >= 0) throw TLeaveQuietly{status};
}

template <int N>
std::string RunDirichlet(DirichletPolyhedron<N>& driver, const DirichletData<N>& data, int workers,
                         std::atomic<bool>& stop) {
    if (!processes.together) return RunDirichletAlone<N>(driver, data, workers);
    const bool orbit = driver.link.orbit;
    driver.link.share.rank = processes.rank;
    driver.link.share.ranks = processes.ranks;
    driver.link.share.exchange = orbit ? OrbitExchange(ExchangeKeys) : OrbitExchange();
    const std::string refused = driver.ComputePolyhedralCone(data, workers);

    // An orbit's ranks agree at every barrier whether to stop. Running the
    // words, they agree every 50 ms whether to stop (a stop or a failure
    // anywhere; mpirun passes an interrupt on to every rank as SIGTERM) and
    // whether all are done.
    if (orbit && refused.empty()) driver.Wait();
    while (!orbit) {
        const bool done = !refused.empty() || driver.WaitFor(50ms);
        const bool failed = done && !(refused.empty() ? driver.Status() : refused).empty();
        const int mine[2] = {stop.load() || failed ? 1 : 0, done ? 0 : 1};
        int all[2] = {0, 0};
        MPI_Request request;
        MPI_Iallreduce(mine, all, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD, &request);
        Await(request);
        if (all[0]) stop = true;
        if (!all[1]) break;
    }

    // A failure anywhere (the first rank's), else a stop anywhere, holds for
    // every rank.
    const std::string status = refused.empty() ? driver.Status() : refused;
    const int mine = !status.empty() ? 2 : stop.load() ? 1 : 0;
    std::vector<int> kinds(processes.ranks);
    MPI_Allgather(&mine, 1, MPI_INT, kinds.data(), 1, MPI_INT, MPI_COMM_WORLD);
    for (int r = 0; r < processes.ranks; ++r)
        if (kinds[r] == 2) return Broadcast(status, r);
    for (int r = 0; r < processes.ranks; ++r)
        if (kinds[r] == 1) {
            stop = true;
            return "";
        }

    // Rank 0 merges every rank's describing forms into its own result.
    VectArrayBIN<N> forms;
    const int last = DescribingForms<N>(driver.Result(), forms);
    std::string bytes;
    for (int i = 0; i <= last; ++i)
        for (const BigInt& x : forms[i])
            AppendKey(bytes, x);
    std::vector<int> counts;
    const std::string all = Gather(bytes, 0, counts);
    long long distinct = driver.distinctPoints, distinctAll = 0;
    MPI_Reduce(&distinct, &distinctAll, 1, MPI_LONG_LONG, MPI_SUM, 0, MPI_COMM_WORLD);
    if (processes.rank != 0) throw TLeaveQuietly{0};

    std::vector<VectArrayBIN<N>> more(processes.ranks - 1);
    std::size_t at = static_cast<std::size_t>(counts[0]);
    for (int r = 1; r < processes.ranks; ++r) {
        const std::size_t end = at + static_cast<std::size_t>(counts[r]);
        while (at < end) {
            more[r - 1].emplace_back();
            for (BigInt& x : more[r - 1].back())
                ReadKey(all, at, x);
        }
    }
    if (orbit) driver.distinctPoints = distinctAll;
    return driver.MergeWith(std::move(more), driver.link.sortAfter);
}

int FinishProcesses(int status) {
    if (!processes.joined) return status;
    int result = status;
    if (!processes.met) {
        const int left = Meet(kEnded, status);
        result = left >= 0 ? left : status;
    } else if (processes.together) {
        MPI_Allreduce(&status, &result, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    }
    MPI_Finalize();
    return result;
}

} // namespace pc

// Everything else in this object is hidden (built with -fvisibility=hidden),
// so these calls never resolve to polycone-cli's own functions of the same
// names.
extern "C" __attribute__((visibility("default"))) const pc::TMpiCalls* PolyconeCliMpiCalls() {
    static const pc::TMpiCalls calls{
        POLYCONE_VERSION,    pc::JoinProcesses,   pc::ShareStandardInput, pc::TakePart,
        pc::RunDirichlet<4>, pc::RunDirichlet<3>, pc::FinishProcesses};
    return &calls;
}
