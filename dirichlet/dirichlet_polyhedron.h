#pragma once
// The Dirichlet driver: one template for cones of R^4 (N = 4,
// TDirichletPolyhedron03) and of R^3 (N = 3, TDirichletPolyhedron02).
//
// Every word of at most wLength letters in the generating matrices g gives
// the 1-form a = Q·(q0 − w·q0), made primitive and signed so that a(q0) ≥ 0;
// the cone is where all of them are non-negative. ComputePolyhedralCone
// starts a controller thread and one worker per requested thread and returns
// at once. Worker t takes the words whose first letter is t modulo the worker
// count, reduces their 1-forms with its own engine and leaves its irredundant
// 1-forms (and the equations of their span) in its own slot. Once the
// controller has joined every worker it merges the slots with the driver's
// engine, returns the driver to idle and calls the completion callback.
//
// The caller reads the result (Result()) only while the driver is idle. No locks guard them: the
// workers write only their own pre-sized slots, and the merge starts after the join.

#include "core/types.h"
#include "dirichlet/dirichlet_data.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pc {

// Passes the keys of an orbit level between the processes of a shared run
// (see TOrbitRun). Called on every process in step, by one thread: out[r]
// goes to process r (its own entry stays empty), in[r] receives what process
// r sent here. halt is this process's wish to end the run; the result is true
// when any process wished it.
using OrbitExchange =
    std::function<bool(std::vector<std::string>& out, std::vector<std::string>& in, bool halt)>;

// This process's part of a computation shared by `ranks` processes that run
// the same data with the same number of workers. Each takes its share of the
// words, or of the orbit's shards; every process's result is then the cone of
// its share, and the caller merges them (MergeWith).
struct TDirichletShare {
    int rank = 0;
    int ranks = 1;
    OrbitExchange exchange; // orbit runs of more than one process
};

// How the driver reaches its caller. Copied when a computation starts.
struct TDirichletLink {
    bool sortAfter = false; // R^4: sort the merged result (R^3 results are never sorted)
    // When given, read in place of sortAfter as the merge starts: a window's
    // preference may change while the workers run.
    const std::atomic<bool>* sortAfterAtMerge = nullptr;
    const std::atomic<bool>* stop =
        nullptr; // set by the caller: every worker leaves its enumeration
    // Worker 0's share of the words done so far (may exceed 1). Runs on worker
    // 0's thread, which waits for it to return; the window runs it on its own
    // thread and blocks until it has, the command-line tool leaves it empty.
    std::function<void(double)> progress;
    // Runs on the controller thread once every worker has been joined and the
    // merge has ended, with "" or the failure's message; the driver is idle
    // by then. The window queues it to its own thread.
    std::function<void(const std::string&)> completed;
    // Enumerate the ball of radius wLength around q0 (with conjugation: around
    // the identity), each point once, instead of every word: the same cone.
    bool orbit = false;
    TDirichletShare share;
};

template <int N> class DirichletPolyThread;
class TOrbitRun;

template <int N> class DirichletPolyhedron {
  public:
    using Vect = VectBIN<N>;
    using Matrix = MatrixBIN<N>;
    using Cone = PolyhedralCone<N>;

    DirichletPolyhedron();
    // Asks a running computation to end and waits for it. Do not destroy the
    // driver on the thread the progress callback needs in order to return.
    ~DirichletPolyhedron();
    DirichletPolyhedron(const DirichletPolyhedron&) = delete;
    DirichletPolyhedron& operator=(const DirichletPolyhedron&) = delete;

    // Starts the computation on `workers` threads (0: the logical processors)
    // and returns at once: "" when it has started, otherwise why it refused
    // the data; then nothing runs and no callback follows.
    std::string ComputePolyhedralCone(const MatrixArrayBIN<N>& gm0, int lastG0, int wLen0,
                                      const Vect& qVect0, const Matrix& cMatrix0,
                                      const Matrix& cAdjoint0, const Matrix& qForm0,
                                      const BigInt& det0, bool withExtConj0, int workers = 0);
    std::string ComputePolyhedralCone(const DirichletData<N>& data, int workers = 0);

    // Blocks until the running computation (if any) has ended and returns its
    // status: "" or the failure's message. Never call it from the callbacks.
    std::string Wait();
    // Waits at most timeout; true when the driver is idle.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool Busy() const { return busy.load(); }
    // Status of the last computation: "" or the failure's message.
    std::string Status() const;

    // The merged result, read while idle: every 1-form primitive, the
    // incidence sets built, R^4 lists sorted on request (R^3 lists never), a
    // cut form for a pointed cone spanning R^4; with the number of words, the
    // distinct points of an orbit run, the form and the rays' energies.
    // Empty after a failure.
    const ConeResult<N>& Result() const { return merged; }
    // The same, moved out: the driver keeps an empty result.
    ConeResult<N> TakeResult() { return std::exchange(merged, ConeResult<N>()); }

    // An orbit run that grows the ball until it suffices: at the end of every
    // level up to the word length (at most kMaxGrownWordLength) the cone of
    // the ball so far is merged and passed here with the radius, on the
    // thread of the level's last worker while the others wait; the run ends
    // at the first level accepted. Set while idle; one process only.
    std::function<bool(const ConeResult<N>& cone, int radius)> growUntil;
    // After such a run: the radius accepted, 0 when none was (the result is
    // then the cone of the whole ball).
    int grownLength = 0;

    // Merges, while idle, the result with the describing forms of other
    // results (the other processes' shares), as the merge of the workers'
    // slots does; the result and Status() become the merged ones.
    std::string MergeWith(std::vector<VectArrayBIN<N>> more, bool sortAfter);

    TDirichletLink link;

    // ---- the data of the last computation ----------------------------------------
    MatrixArrayBIN<N> gm; // generating matrices 0..lastG (own copy)
    int lastG = -1;
    int wLength = 0; // 1..kMaxWordLength
    Vect q0;         // base point
    Matrix qForm;    // the bilinear form, also for the energies of the rays
    Matrix cMatrix;  // the conjugating matrix C, used when withConj
    Matrix cAdjoint; // adjugate of C
    BigInt cDet;     // det(C)
    bool withConj = false;
    int lstThr = -1; // number of workers - 1
    // Words of the computation, n + n^2 + ... + n^wLength; the R^4 window
    // shows it as "total hyperplanes: ".
    int64_t processedPlanes = 0;
    // The words (orbit: the new points) whose 1-forms reached the workers'
    // engines; fewer than processedPlanes only after a stop.
    int64_t wordsDone = 0;
    // An orbit run: the points (with conjugation: the elements) of the ball
    // its workers visited, the centre included; -1 after a run of the words.
    int64_t distinctPoints = -1;

    // ---- one slot per worker, sized and emptied before the workers start --------
    std::vector<VectArrayBIN<N>> partialHypp; // the irredundant 1-forms of each worker
    VectInt lastPartialHypp;                  // last valid index per slot, -1: none
    std::vector<std::string> partialFailure;  // a worker's failure, "" when none
    std::vector<int64_t> partialDistinct;     // an orbit run: the points each worker kept

  private:
    friend class DirichletPolyThread<N>;

    void Execute(std::vector<std::unique_ptr<DirichletPolyThread<N>>> threads, TDirichletLink run);
    std::string MergePartialHypp(bool sortAfter);
    bool LevelEnd(bool sortAfter);
    int levelsDone = 0; // of a growing orbit run
    void JoinController();

    Cone merge;                          // the engine of the merge
    ConeResult<N> merged;                // its result
    std::unique_ptr<TOrbitRun> orbitRun; // the run's shared state, while an orbit runs
    std::atomic<bool> busy{false};
    std::atomic<bool> terminate{false}; // the driver asks its workers to end
    std::thread thrController;
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::string status;
};

extern template class DirichletPolyhedron<4>;
extern template class DirichletPolyhedron<3>;

using TDirichletPolyhedron03 = DirichletPolyhedron<4>;
using TDirichletPolyhedron02 = DirichletPolyhedron<3>;

// The words of n letters and length 1..wLen: n + n^2 + ... + n^wLen. False
// when the count does not fit in 64 bits.
bool CountWords(int n, int wLen, int64_t& count);

} // namespace pc
