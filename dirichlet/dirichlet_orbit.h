#pragma once
// The shared state of an orbit run (internal to dirichlet/): the ball of
// radius wLen around the base point in the graph p -> g·p (with conjugation:
// around C in the graph X -> g·X, X = g[ik]···g[i1]·C) is visited level by
// level, each point once.
//
// Every point belongs to one shard, chosen by the hash of its exact value;
// the shards are the workers of every process taking part (slot rank·W + t).
// A level has two phases separated by a barrier. Expand: each worker applies
// every generator to its part of the frontier and routes each image, as a
// key, to the outbox of the image's shard. Insert: each worker takes the keys
// addressed to it, keeps those it has not seen, feeds their 1-forms to its
// engine and makes them its part of the next frontier. Between the phases one
// thread (the barrier's completion) passes the keys addressed to other
// processes through the exchange and decides, for all, whether to go on.

#include "core/bigint.h"
#include "core/types.h"
#include "dirichlet/dirichlet_polyhedron.h"

#include <atomic>
#include <barrier>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc {

// The exact value of a point or matrix as bytes: per entry its signed limb
// count (32 bits) and its limbs, in the machine's order. Equal values give
// equal keys, so a key stands for its point in hash sets and messages.
void AppendKey(std::string& key, const BigInt& x);
// Reads one entry at `at` and moves `at` past it.
void ReadKey(const std::string& key, std::size_t& at, BigInt& x);

template <int N> std::string KeyOf(const VectBIN<N>& v) {
    std::string key;
    for (const BigInt& x : v)
        AppendKey(key, x);
    return key;
}
template <int N> std::string KeyOf(const MatrixBIN<N>& m) {
    std::string key;
    for (const auto& row : m)
        for (const BigInt& x : row)
            AppendKey(key, x);
    return key;
}
template <int N> void FromKey(const std::string& key, VectBIN<N>& v) {
    std::size_t at = 0;
    for (BigInt& x : v)
        ReadKey(key, at, x);
}
template <int N> void FromKey(const std::string& key, MatrixBIN<N>& m) {
    std::size_t at = 0;
    for (auto& row : m)
        for (BigInt& x : row)
            ReadKey(key, at, x);
}

// Packs keys addressed to the workers of another process: (worker, length,
// bytes) one after the other; UnpackKeys sorts them into the workers' inboxes.
void PackKey(std::string& out, int32_t worker, const std::string& key);
void UnpackKeys(const std::string& in, std::vector<std::vector<std::string>>& inbox);

class TOrbitRun {
  public:
    TOrbitRun(int workers, int rank, int ranks, OrbitExchange exchange,
              const std::atomic<bool>* stop, const std::atomic<bool>& terminate);

    int Shard(const std::string& key) const; // its slot among all the workers of all processes
    int FirstSlot() const { return rank * workers; }

    // Waits for every worker at the end of a phase; false when the run ends.
    bool EndPhase();
    // A worker that cannot go on (or was never started) leaves for good, and
    // the run ends at the next barrier.
    void Leave() {
        failed = true;
        barrier.arrive_and_drop();
    }

    const int workers, rank, ranks, slots;
    // outbox[from][slot]: keys worker `from` found for a shard; a shard of this
    // process reads and clears its column during the insert phase.
    std::vector<std::vector<std::vector<std::string>>> outbox;
    // inbox[t]: keys other processes sent to worker t, in process order.
    std::vector<std::vector<std::string>> inbox;
    std::atomic<bool> failed{false}; // a worker failed: every worker ends
    std::string failure; // why the keys could not pass between processes; read after the run
    // Set before the workers start, for a ball that grows until it
    // suffices: called by the completion of every level while the run goes
    // on, every worker waiting at the barrier with the describing forms of
    // the ball so far in its slot; true ends the run after this level.
    std::function<bool()> levelEnd;

  private:
    struct PhaseEnd {
        TOrbitRun* run;
        void operator()() noexcept { run->OnPhaseEnd(); }
    };
    void OnPhaseEnd() noexcept;

    OrbitExchange exchange;
    const std::atomic<bool>* stop;
    const std::atomic<bool>& terminate;
    bool expanding = true; // the phase that is ending
    bool halt = false;     // decided by the completion, read by every worker after the barrier
    std::barrier<PhaseEnd> barrier;
};

} // namespace pc
