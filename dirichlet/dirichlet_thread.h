#pragma once
// One worker of a Dirichlet computation (internal to dirichlet/). It is
// created on the caller's thread with deep copies of everything it reads,
// runs on its own thread, and writes nothing but its own slot of the driver:
// the irredundant 1-forms of its words followed by the equations of their
// span as opposite pairs, or its failure's message. The only shared values it
// reads are the stop flag and, in an orbit run, the keys the other workers
// address to it between two barriers.

#include "core/types.h"
#include "engine/polyhedral_cone.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

template <int N> class DirichletPolyhedron;
class TOrbitRun;

// Which words a worker takes: the prefixes of dealDepth letters are dealt
// out in turn to the `slots` workers of every process, and a worker takes the
// words that begin with one of its prefixes; the shorter words are dealt out
// the same way, level by level. One process deals out single letters to its
// W workers (dealDepth 1): worker t takes the first letters t, t + W, ...
struct TWordShare {
    int slot = 0;      // this worker among all the workers of all processes
    int slots = 1;     // all the workers of all processes
    int dealDepth = 1; // letters of the prefixes dealt out
};

template <int N> class DirichletPolyThread {
  public:
    using Vect = VectBIN<N>;
    using Matrix = MatrixBIN<N>;
    static constexpr int kMaxLevels = 10;
    // An orbit worker looks at the stop flag at least this often.
    static constexpr int kOrbitStopInterval = 10000;

    // Copies the driver's data for the worker `tag` of this process. With an
    // orbit run it visits its shards of the ball, otherwise its share of the
    // words.
    DirichletPolyThread(DirichletPolyhedron<N>& dp, int tag0, TWordShare share0, TOrbitRun* orbit0,
                        int64_t totalPlanes0, const std::atomic<bool>* stop0,
                        std::function<void(double)> progress0);

    // The thread's body: enumerate, reduce, store. Never throws.
    void Execute();

    int64_t matricesCount = 0; // words (orbit: new points) processed so far by this worker

  private:
    template <bool Conj> bool Generate(); // the words with or without conjugation
    template <bool Conj> bool Level(int k, int64_t prefix);
    template <bool Conj> void Step(int i, int k); // the image (product) of a word from its prefix
    template <bool Conj> void Feed(int k);        // its 1-form, to the engine
    template <bool Conj> void Orbit();            // the ball, each point once
    void FeedImage(const Vect& image);
    void FeedProduct(const Matrix& p);
    bool ConjugateWord(const Matrix& p);
    void AddConjWordForm();
    void AddForm();
    bool StopRequested();
    bool StopRequested(double fraction);
    void StorePartialHypp();

    DirichletPolyhedron<N>& dp; // written only at dp.partialHypp[tag] and its companions
    int tag;                    // this worker's number in this process
    TWordShare share;
    TOrbitRun* orbit; // null when the words are enumerated
    MatrixArrayBIN<N> gm;
    int lastG;
    int wLen;
    Vect q0;
    Matrix qForm;
    bool withExtConj;
    Matrix cMatrix, cAdjMatrix, afterConj;
    BigInt detCMatrix;
    Vect anImage;
    int64_t totalPlanes; // nominal share for the progress fraction
    const std::atomic<bool>* stop;
    const std::atomic<bool>& terminate;
    std::function<void(double)> progress; // worker 0 only

    PolyhedralCone<N> engine;
    Vect vAux, cAux;
    BigInt gcd, aux;
    std::array<Matrix, kMaxLevels + 1> hProd; // [k]: the first k letters times C
    std::array<Vect, kMaxLevels + 1> qImg;    // [k]: q0 under the first k letters
};

extern template class DirichletPolyThread<4>;
extern template class DirichletPolyThread<3>;

using TDirichletPolyhedronThread03 = DirichletPolyThread<4>;
using TDirichletPolyThread02 = DirichletPolyThread<3>;

} // namespace pc
