#pragma once
// One worker of a Dirichlet computation (internal to dirichlet/). It is
// created on the caller's thread with deep copies of everything it reads,
// runs on its own thread, and writes nothing but its own slot of the driver:
// the irredundant 1-forms of its words followed by the equations of their
// span as opposite pairs, or its failure's message. The only shared value it
// reads is the stop flag.

#include "core/types.h"
#include "engine/polyhedral_cone.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

template <int N> class DirichletPolyhedron;

template <int N> class DirichletPolyThread {
  public:
    using Vect = VectBIN<N>;
    using Matrix = MatrixBIN<N>;
    static constexpr int kMaxLevels = 10;

    // Copies the driver's data for the worker `tag` of `step` workers.
    DirichletPolyThread(DirichletPolyhedron<N>& dp, int step0, int tag0, int64_t totalPlanes0,
                        const std::atomic<bool>* stop0, std::function<void(double)> progress0);

    // The thread's body: enumerate, reduce, store. Never throws.
    void Execute();

    int64_t matricesCount = 0; // words processed so far by this worker

  private:
    template <bool Conj> bool Generate(); // the words with or without conjugation
    template <bool Conj> bool Level(int k);
    template <bool Conj> void Word(int i, int k);
    void AddWordForm(int i, const Vect& src, Vect& dst);
    bool ConjugateWord(const Matrix& p);
    void AddConjWordForm();
    void AddForm();
    bool StopRequested();
    void StorePartialHypp();

    DirichletPolyhedron<N>& dp; // written only at dp.partialHypp[tag] and its companions
    int step;                   // number of workers: stride between first letters
    int tag;                    // this worker's number, also its first first letter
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
