#include "dirichlet/dirichlet_thread.h"

#include "core/utilities.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "dirichlet/dirichlet_traits.h"

#include <exception>
#include <new>

namespace pc {

template <int N>
DirichletPolyThread<N>::DirichletPolyThread(DirichletPolyhedron<N>& dp0, int step0, int tag0,
                                            int64_t totalPlanes0, const std::atomic<bool>* stop0,
                                            std::function<void(double)> progress0)
    : dp(dp0), step(step0), tag(tag0), gm(dp0.gm.begin(), dp0.gm.begin() + (dp0.lastG + 1)),
      lastG(dp0.lastG), wLen(dp0.wLength), q0(dp0.q0), qForm(dp0.qForm), withExtConj(dp0.withConj),
      totalPlanes(totalPlanes0), stop(stop0), terminate(dp0.terminate),
      progress(std::move(progress0)) {
    if (withExtConj) {
        cMatrix = dp0.cMatrix;
        cAdjMatrix = dp0.cAdjoint;
        detCMatrix = dp0.cDet;
    }
}

template <int N> void DirichletPolyThread<N>::Execute() {
    std::string failure;
    try {
        engine.implic = true;
        engine.InitState();
        if (withExtConj)
            Generate<true>();
        else
            Generate<false>();
        engine.Compact();
        engine.ComputeSkeleton();
        StorePartialHypp();
        return;
    } catch (const std::bad_alloc&) {
        failure = "Not enough memory for the Dirichlet computation";
    } catch (const std::exception& e) {
        failure =
            NameUnit(e.what(), DirichletTraits<N>::engineUnit, DirichletTraits<N>::workerUnit);
    } catch (...) {
        failure = "Unknown failure in a Dirichlet worker";
    }
    // The slot keeps its empty result; the controller reports the failure.
    dp.partialFailure[tag] = failure.empty() ? "Unknown failure in a Dirichlet worker" : failure;
}

// A word (i1, ..., ik) acts on q0 as g[ik] ... g[i1]: the first letter acts
// first. Every prefix is processed before its extensions; each level keeps
// the image (or the product) of its prefix, so a word costs one product.
// True when a stop was requested.
template <int N> template <bool Conj> bool DirichletPolyThread<N>::Generate() {
    matricesCount = 0;
    for (int i1 = tag; i1 <= lastG; i1 += step) {
        Word<Conj>(i1, 1);
        if (wLen > 1 && Level<Conj>(2)) return true;
        if (StopRequested()) return true;
    }
    return false;
}

// The loop of level k and everything below it; true when a stop was
// requested. Only levels 2 to 4 look at the stop flag, so a stop ends the
// run within one level-4 word and its extensions.
template <int N> template <bool Conj> bool DirichletPolyThread<N>::Level(int k) {
    for (int i = 0; i <= lastG; ++i) {
        Word<Conj>(i, k);
        if (k < wLen && Level<Conj>(k + 1)) return true;
        if (k <= 4 && StopRequested()) return true;
    }
    return false;
}

template <int N> template <bool Conj> void DirichletPolyThread<N>::Word(int i, int k) {
    if constexpr (Conj) {
        MatMulBI<N>(hProd[k], gm[i], k == 1 ? cMatrix : hProd[k - 1]);
        if (ConjugateWord(hProd[k])) AddConjWordForm();
    } else {
        AddWordForm(i, k == 1 ? q0 : qImg[k - 1], qImg[k]);
    }
}

template <int N> void DirichletPolyThread<N>::AddWordForm(int i, const Vect& src, Vect& dst) {
    ++matricesCount;
    MatVectBI<N>(gm[i], src, dst);
    for (int s = 0; s < N; ++s)
        mpz_sub(vAux[s].mpz(), q0[s].mpz(), dst[s].mpz());
    AddForm();
}

// afterConj := C^-1 · P, exactly; false when an entry is not an integer, and
// then the word is skipped.
template <int N> bool DirichletPolyThread<N>::ConjugateWord(const Matrix& p) {
    ++matricesCount;
    for (int r = 0; r < N; ++r)
        for (int s = 0; s < N; ++s) {
            mpz_mul(aux.mpz(), cAdjMatrix[r][0].mpz(), p[0][s].mpz());
            for (int l = 1; l < N; ++l)
                mpz_addmul(aux.mpz(), cAdjMatrix[r][l].mpz(), p[l][s].mpz());
            if (!mpz_divisible_p(aux.mpz(), detCMatrix.mpz())) return false;
            mpz_divexact(afterConj[r][s].mpz(), aux.mpz(), detCMatrix.mpz());
        }
    return true;
}

template <int N> void DirichletPolyThread<N>::AddConjWordForm() {
    MatVectBI<N>(afterConj, q0, anImage);
    for (int s = 0; s < N; ++s)
        mpz_sub(vAux[s].mpz(), q0[s].mpz(), anImage[s].mpz());
    AddForm();
}

// cAux := Q · vAux, primitive, signed so that q0 lies in its half-space.
template <int N> void DirichletPolyThread<N>::AddForm() {
    MatVectBI<N>(qForm, vAux, cAux);
    GcdOfVectBI<N>(cAux, gcd);
    if (gcd.IsZero()) return; // the word fixes q0 up to the kernel of Q
    if (mpz_cmp_ui(gcd.mpz(), 1) != 0)
        for (auto& c : cAux)
            if (!c.IsZero()) mpz_divexact(c.mpz(), c.mpz(), gcd.mpz());
    ScalarProdBI<N>(cAux, q0, aux);
    if (aux.Sign() < 0)
        for (auto& c : cAux)
            mpz_neg(c.mpz(), c.mpz());
    engine.AddInequation(cAux);
}

template <int N> bool DirichletPolyThread<N>::StopRequested() {
    if ((stop && stop->load(std::memory_order_relaxed)) ||
        terminate.load(std::memory_order_relaxed))
        return true;
    if (tag == 0 && progress)
        progress(totalPlanes > 0
                     ? static_cast<double>(matricesCount) / static_cast<double>(totalPlanes)
                     : 1.0);
    return false;
}

// The worker's facets, then for every active coordinate without a skeleton
// ray its basis row and the opposite: these rows vanish on all the worker's
// rays, so the pair carries the equations of the span to the merge.
template <int N> void DirichletPolyThread<N>::StorePartialHypp() {
    VectArrayBIN<N>& slot = dp.partialHypp[tag];
    const int lastIneq = engine.ineqs.last;
    int count = lastIneq + 1;
    for (int j = 0; j < N; ++j)
        if (engine.actCrd[j] && !engine.actSkelCrd[j]) count += 2;
    if (slot.size() < static_cast<std::size_t>(count)) slot.resize(count);
    int k = 0;
    for (int f = 0; f <= lastIneq; ++f)
        slot[k++] = engine.ineqs.ee[f].comps;
    for (int j = 0; j < N; ++j)
        if (engine.actCrd[j] && !engine.actSkelCrd[j]) {
            slot[k++] = engine.basis[j];
            for (int m = 0; m < N; ++m)
                mpz_neg(slot[k][m].mpz(), engine.basis[j][m].mpz());
            ++k;
        }
    dp.lastPartialHypp[tag] = k - 1;
}

template class DirichletPolyThread<4>;
template class DirichletPolyThread<3>;

} // namespace pc
