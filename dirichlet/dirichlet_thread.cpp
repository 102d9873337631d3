#include "dirichlet/dirichlet_thread.h"

#include "core/utilities.h"
#include "dirichlet/dirichlet_orbit.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "dirichlet/dirichlet_traits.h"

#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pc {

template <int N>
DirichletPolyThread<N>::DirichletPolyThread(DirichletPolyhedron<N>& dp0, int tag0,
                                            TWordShare share0, TOrbitRun* orbit0,
                                            int64_t totalPlanes0, const std::atomic<bool>* stop0,
                                            std::function<void(double)> progress0)
    : dp(dp0), tag(tag0), share(share0), orbit(orbit0),
      gm(dp0.gm.begin(), dp0.gm.begin() + (dp0.lastG + 1)), lastG(dp0.lastG), wLen(dp0.wLength),
      q0(dp0.q0), qForm(dp0.qForm), withExtConj(dp0.withConj), totalPlanes(totalPlanes0),
      stop(stop0), terminate(dp0.terminate), progress(std::move(progress0)) {
    if (withExtConj) {
        cMatrix = dp0.cMatrix;
        cAdjMatrix = dp0.cAdjoint;
        detCMatrix = dp0.cDet;
    }
}

template <int N> void DirichletPolyThread<N>::Execute() {
    std::string failure;
    // Until it enters the orbit loop, which meets the other workers at every
    // barrier whatever happens, a failing worker must leave the barrier.
    bool mustLeave = orbit != nullptr;
    try {
        engine.InitState(true);
        mustLeave = false;
        if (orbit && withExtConj)
            Orbit<true>();
        else if (orbit)
            Orbit<false>();
        else if (withExtConj)
            Generate<true>();
        else
            Generate<false>();
        // What DescribingForms reads: the compacted lists and the skeleton.
        engine.Finish({.incidenceSets = false, .cutFormIfSpans = false});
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
    if (mustLeave) orbit->Leave();
    // The slot keeps its empty result; the controller reports the failure.
    dp.partialFailure[tag] = failure.empty() ? "Unknown failure in a Dirichlet worker" : failure;
}

// A word (i1, ..., ik) acts on q0 as g[ik] ... g[i1]: the first letter acts
// first. Every prefix is processed before its extensions; each level keeps
// the image (or the product) of its prefix, so a word costs one product.
// True when a stop was requested.
template <int N> template <bool Conj> bool DirichletPolyThread<N>::Generate() {
    matricesCount = 0;
    return Level<Conj>(1, 0);
}

// The loop of level k and everything below it; `prefix` numbers the first
// k - 1 letters among the words of that length while they are not longer
// than the dealt prefixes. True when a stop was requested. Only levels 1 to 4
// look at the stop flag, so a stop ends the run within one level-4 word and
// its extensions.
template <int N> template <bool Conj> bool DirichletPolyThread<N>::Level(int k, int64_t prefix) {
    const int n = lastG + 1;
    for (int i = 0; i <= lastG; ++i) {
        int64_t index = prefix;
        bool mine = true;
        if (k <= share.dealDepth) {
            index = prefix * n + i;
            mine = index % share.slots == share.slot;
            if (!mine && k == share.dealDepth) continue; // another worker's words
        }
        Step<Conj>(i, k);
        if (mine) Feed<Conj>(k);
        if (k < wLen && Level<Conj>(k + 1, index)) return true;
        if (k <= 4 && StopRequested()) return true;
    }
    return false;
}

template <int N> template <bool Conj> void DirichletPolyThread<N>::Step(int i, int k) {
    if constexpr (Conj)
        MatMulBI<N>(hProd[k], gm[i], k == 1 ? cMatrix : hProd[k - 1]);
    else
        MatVectBI<N>(gm[i], k == 1 ? q0 : qImg[k - 1], qImg[k]);
}

template <int N> template <bool Conj> void DirichletPolyThread<N>::Feed(int k) {
    if constexpr (Conj)
        FeedProduct(hProd[k]);
    else
        FeedImage(qImg[k]);
}

template <int N> void DirichletPolyThread<N>::FeedImage(const Vect& image) {
    ++matricesCount;
    for (int s = 0; s < N; ++s)
        mpz_sub(vAux[s].mpz(), q0[s].mpz(), image[s].mpz());
    AddForm();
}

// A product P = g[ik]···g[i1]·C counts when C^-1·P is integral.
template <int N> void DirichletPolyThread<N>::FeedProduct(const Matrix& p) {
    ++matricesCount;
    if (ConjugateWord(p)) AddConjWordForm();
}

// The levels of the ball one after the other, each point once (see
// TOrbitRun). A new point's 1-form is the one of every word that reaches it,
// so the cone is the one of the words. Every phase ends at the barrier, also
// for a worker that failed: the others would wait for it there, and the
// failure ends the run at that barrier.
template <int N> template <bool Conj> void DirichletPolyThread<N>::Orbit() {
    using Point = std::conditional_t<Conj, Matrix, Vect>;
    TOrbitRun& run = *orbit;
    const int self = run.FirstSlot() + tag;
    std::unordered_set<std::string> seen;
    std::vector<Point> frontier, next;
    std::exception_ptr error;
    matricesCount = 0;
    auto phase = [&](auto body) {
        if (!error) {
            try {
                body();
            } catch (...) {
                error = std::current_exception();
                run.failed = true;
            }
        }
        return run.EndPhase();
    };
    auto fraction = [&](int level, double withinLevel) { return (level - 1 + withinLevel) / wLen; };

    for (int level = 1; level <= wLen; ++level) {
        const bool expanded = phase([&] {
            if (level == 1) { // the centre, whose 1-form is zero
                Point centre;
                if constexpr (Conj)
                    centre = cMatrix;
                else
                    centre = q0;
                std::string key = KeyOf<N>(centre);
                if (run.Shard(key) == self) {
                    seen.insert(std::move(key));
                    frontier.push_back(std::move(centre));
                }
            }
            Point image;
            std::size_t done = 0;
            for (const Point& p : frontier) {
                for (int i = 0; i <= lastG; ++i) {
                    if constexpr (Conj)
                        MatMulBI<N>(image, gm[i], p);
                    else
                        MatVectBI<N>(gm[i], p, image);
                    std::string key = KeyOf<N>(image);
                    run.outbox[tag][run.Shard(key)].push_back(std::move(key));
                }
                if (++done % kOrbitStopInterval == 0 &&
                    StopRequested(fraction(level, 0.5 * done / frontier.size())))
                    break;
            }
            frontier.clear();
        });
        if (!expanded) break;

        const bool inserted = phase([&] {
            std::size_t done = 0;
            bool goOn = true;
            auto take = [&](std::vector<std::string>& keys) {
                for (std::string& key : keys) {
                    if (!goOn) break;
                    const auto [at, fresh] = seen.insert(std::move(key));
                    if (fresh) {
                        next.emplace_back();
                        FromKey<N>(*at, next.back());
                        if constexpr (Conj)
                            FeedProduct(next.back());
                        else
                            FeedImage(next.back());
                    }
                    if (++done % kOrbitStopInterval == 0 && StopRequested(fraction(level, 0.5)))
                        goOn = false;
                }
                keys.clear();
            };
            for (int from = 0; from < run.workers; ++from)
                take(run.outbox[from][self]);
            take(run.inbox[tag]);
            // Once a level: the meter, and a stop asked for now ends the run at
            // this barrier.
            if (goOn) StopRequested(fraction(level, 1.0));
            if (run.levelEnd) {
                // What the completion merges to judge the ball so far. The
                // engine goes on from where it is, so a copy is finished.
                PolyhedralCone<N> copy = engine;
                copy.Finish({.incidenceSets = false, .cutFormIfSpans = false});
                dp.lastPartialHypp[tag] =
                    DescribingForms<N>(copy.TakeResult(InputType::Dirichlet), dp.partialHypp[tag]);
                dp.partialDistinct[tag] = static_cast<int64_t>(seen.size());
            }
        });
        if (!inserted) break;
        std::swap(frontier, next);
        next.clear();
    }
    dp.partialDistinct[tag] = static_cast<int64_t>(seen.size());
    if (error) std::rethrow_exception(error);
}

// afterConj := C^-1 · P, exactly; false when an entry is not an integer, and
// then the word is skipped.
template <int N> bool DirichletPolyThread<N>::ConjugateWord(const Matrix& p) {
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
    return StopRequested(totalPlanes > 0
                             ? static_cast<double>(matricesCount) / static_cast<double>(totalPlanes)
                             : 1.0);
}

template <int N> bool DirichletPolyThread<N>::StopRequested(double fraction) {
    if ((stop && stop->load(std::memory_order_relaxed)) ||
        terminate.load(std::memory_order_relaxed))
        return true;
    if (tag == 0 && progress) progress(fraction);
    return false;
}

template <int N> void DirichletPolyThread<N>::StorePartialHypp() {
    dp.lastPartialHypp[tag] =
        DescribingForms<N>(engine.TakeResult(InputType::Dirichlet), dp.partialHypp[tag]);
}

template class DirichletPolyThread<4>;
template class DirichletPolyThread<3>;

} // namespace pc
