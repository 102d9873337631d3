#include "dirichlet/dirichlet_polyhedron.h"

#include "core/failure.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_orbit.h"
#include "dirichlet/dirichlet_thread.h"
#include "dirichlet/dirichlet_traits.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <system_error>

namespace pc {

namespace {

// n^k, or false when it does not fit in 64 bits.
bool PowerOf(int n, int k, int64_t& p) {
    p = 1;
    for (int i = 0; i < k; ++i)
        if (__builtin_mul_overflow(p, static_cast<int64_t>(n), &p)) return false;
    return true;
}

// The description of a merged result that depends on the cone only: its
// facets (primitive) in lexicographic order, then the equations of its span
// in reduced row echelon form (rows primitive, pivots positive), each with
// its opposite 1-form.
template <int N> VectArrayBIN<N> CanonicalForms(const ConeResult<N>& cone) {
    VectArrayBIN<N> forms;
    for (int f = 0; f < LiveCount<N>(cone.ineqs); ++f)
        forms.push_back(cone.ineqs.ee[f].comps);
    std::sort(forms.begin(), forms.end(), LexLess<N>);
    std::vector<VectBIN<N>> rows = ShapeOf<N>(cone).equations;
    std::size_t rank = 0;
    BigInt a, b;
    for (int c = 0; c < N && rank < rows.size(); ++c) {
        std::size_t p = rank;
        while (p < rows.size() && rows[p][c].IsZero())
            ++p;
        if (p == rows.size()) continue;
        std::swap(rows[rank], rows[p]);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == rank || rows[i][c].IsZero()) continue;
            a = rows[rank][c];
            b = rows[i][c];
            for (int k = 0; k < N; ++k) {
                Mul(rows[i][k], a, rows[i][k]);
                SubMul(rows[i][k], b, rows[rank][k]);
            }
            NormalizeVectBI<N>(rows[i]);
        }
        ++rank;
    }
    for (VectBIN<N>& row : rows) {
        NormalizeVectBI<N>(row);
        const auto pivot =
            std::find_if(row.begin(), row.end(), [](const BigInt& x) { return !x.IsZero(); });
        if (pivot != row.end() && pivot->Sign() < 0)
            for (BigInt& x : row)
                mpz_neg(x.mpz(), x.mpz());
        forms.push_back(row);
        for (BigInt& x : row)
            mpz_neg(x.mpz(), x.mpz());
        forms.push_back(row);
    }
    return forms;
}

} // namespace

bool CountWords(int n, int wLen, int64_t& count) {
    // n + n^2 + ... + n^wLen = n·(1 + n·(1 + ...)), built from the inside.
    count = n;
    for (int k = 2; k <= wLen; ++k) {
        int64_t next;
        if (__builtin_add_overflow(count, int64_t{1}, &next)) return false;
        if (__builtin_mul_overflow(next, static_cast<int64_t>(n), &count)) return false;
    }
    return true;
}

template <int N> DirichletPolyhedron<N>::DirichletPolyhedron() = default;

template <int N> DirichletPolyhedron<N>::~DirichletPolyhedron() {
    terminate = true;
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !busy.load(); });
    }
    JoinController();
}

template <int N>
std::string DirichletPolyhedron<N>::ComputePolyhedralCone(const DirichletData<N>& data,
                                                          int workers) {
    return ComputePolyhedralCone(data.DirM, data.lastDirM, data.DirWLength, data.QPoint,
                                 data.ConjMap, data.Adjoint, data.QForm, data.det, data.withExtConj,
                                 workers);
}

template <int N>
std::string
DirichletPolyhedron<N>::ComputePolyhedralCone(const MatrixArrayBIN<N>& gm0, int lastG0, int wLen0,
                                              const Vect& qVect0, const Matrix& cMatrix0,
                                              const Matrix& cAdjoint0, const Matrix& qForm0,
                                              const BigInt& det0, bool withExtConj0, int workers) {
    if (busy.load()) return "A Dirichlet computation is already running";
    JoinController();
    {
        std::lock_guard<std::mutex> lock(mutex);
        status.clear();
        busy = true;
    }
    std::string result;
    try {
        lastG = lastG0;
        if (lastG < 0) throw TPolyError("At least one generating matrix must be passed");
        if (gm0.size() < static_cast<std::size_t>(lastG) + 1)
            throw TPolyError("Less generating matrices than expected");
        gm.assign(gm0.begin(), gm0.begin() + (lastG + 1));
        withConj = withExtConj0;
        if (withConj) {
            cMatrix = cMatrix0;
            cAdjoint = cAdjoint0;
            cDet = det0;
        }
        // A length below 1 would start nothing and never complete.
        if (wLen0 < 1) throw TPolyError("The word length must be at least 1");
        // The editors' reading shortens a longer word length and says so; a
        // caller of the library is told instead of getting another cone.
        const bool growing = link.orbit && growUntil;
        const int maxLength = growing ? kMaxGrownWordLength : kMaxWordLength;
        if (wLen0 > maxLength)
            throw TPolyError("Word length too big: at most " + std::to_string(maxLength));
        if (growing && link.share.ranks > 1)
            throw TPolyError("An orbit grows until its domain is complete in one process only");
        wLength = wLen0;
        q0 = qVect0;
        qForm = qForm0;
        grownLength = 0;
        levelsDone = 0;

        const int n = lastG + 1;
        int64_t words = 0;
        const bool counted = CountWords(n, wLength, words);
        // A growing ball counts its words level by level (see LevelEnd).
        if (!counted && !growing)
            throw TPolyError("Too many words: " + std::to_string(n) +
                             " generating matrices and word length " + std::to_string(wLength) +
                             " give more than " +
                             std::to_string(std::numeric_limits<int64_t>::max()) + " words");
        if (!counted) words = std::numeric_limits<int64_t>::max();
        processedPlanes = words;
        int64_t nominal = words;
        if constexpr (!DirichletTraits<N>::shareOfAllWords) PowerOf(n, wLength, nominal);

        const int w = workers > 0 ? workers : ProcessorCount();
        const TDirichletShare share = link.share;
        if (share.ranks < 1 || share.rank < 0 || share.rank >= share.ranks)
            throw TPolyError("Wrong share of a Dirichlet computation");
        if (link.orbit && share.ranks > 1 && !share.exchange)
            throw TPolyError("An orbit shared by processes needs their exchange");
        const int slots = w * share.ranks;
        // One process deals out first letters. Several deal out the shortest
        // prefixes that every worker gets as many of, or else about four of:
        // every prefix of one length leads to as many words, so that evens
        // the shares out (and the first letters are dealt as one process
        // with as many workers would deal them, when they can be).
        int dealDepth = 1;
        if (share.ranks > 1) {
            int64_t prefixes = n;
            while (dealDepth < wLength && prefixes % slots != 0 &&
                   prefixes < 4 * static_cast<int64_t>(slots)) {
                prefixes *= n;
                ++dealDepth;
            }
        }
        lstThr = w - 1;
        // A slot is read by the merge only if it was written during this run.
        partialHypp.resize(w);
        lastPartialHypp.assign(w, -1);
        partialFailure.assign(w, std::string());
        partialDistinct.assign(w, 0);
        distinctPoints = -1;

        TDirichletLink run = link;
        terminate = false;
        orbitRun.reset();
        if (run.orbit)
            orbitRun = std::make_unique<TOrbitRun>(w, share.rank, share.ranks, share.exchange,
                                                   run.stop, terminate);
        if (growing) {
            const bool sortAfter = run.sortAfter;
            orbitRun->levelEnd = [this, sortAfter] { return LevelEnd(sortAfter); };
        }
        std::vector<std::unique_ptr<DirichletPolyThread<N>>> threads;
        threads.reserve(w);
        for (int tag = 0; tag < w; ++tag)
            threads.push_back(std::make_unique<DirichletPolyThread<N>>(
                *this, tag, TWordShare{share.rank * w + tag, slots, dealDepth}, orbitRun.get(),
                nominal / slots, run.stop,
                tag == 0 ? run.progress : std::function<void(double)>()));
        thrController =
            std::thread(&DirichletPolyhedron::Execute, this, std::move(threads), std::move(run));
    } catch (const TPolyError& e) {
        result = e.what();
    } catch (const std::system_error&) {
        result = "Could not start the Dirichlet computation";
    } catch (const std::bad_alloc&) {
        result = "Not enough memory for the Dirichlet computation";
    } catch (const std::exception& e) {
        result = e.what();
    }
    if (!result.empty()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            status = result;
            busy = false;
        }
        idle.notify_all();
        SystemBeep();
    }
    return result;
}

// The controller: start every worker in tag order, join them all, merge,
// return to idle, tell the caller.
template <int N>
void DirichletPolyhedron<N>::Execute(std::vector<std::unique_ptr<DirichletPolyThread<N>>> threads,
                                     TDirichletLink run) {
    std::string result;
    std::vector<std::thread> running;
    try {
        running.reserve(threads.size());
        for (auto& worker : threads)
            running.emplace_back(&DirichletPolyThread<N>::Execute, worker.get());
    } catch (const std::exception&) {
        terminate = true; // the workers already running end at their next stop check
        result = "Could not start the Dirichlet worker threads";
        // The orbit's barrier must not wait for the workers that never ran.
        if (orbitRun)
            for (std::size_t t = running.size(); t < threads.size(); ++t)
                orbitRun->Leave();
    }
    for (auto& t : running)
        t.join();
    wordsDone = 0;
    for (const auto& worker : threads)
        wordsDone += worker->matricesCount;
    threads.clear();
    if (orbitRun) {
        if (result.empty()) result = orbitRun->failure;
        distinctPoints = 0;
        for (int64_t points : partialDistinct)
            distinctPoints += points;
        orbitRun.reset();
    }

    // A driver being destroyed has no use for the merge.
    if (result.empty() && terminate.load()) result = "The Dirichlet computation was ended";
    if (result.empty())
        for (const std::string& failure : partialFailure)
            if (!failure.empty()) {
                result = failure;
                break;
            }
    if (result.empty()) {
        result =
            MergePartialHypp(run.sortAfterAtMerge ? run.sortAfterAtMerge->load() : run.sortAfter);
    } else {
        // Nothing of an earlier result may pass for this one.
        merged = ConeResult<N>();
    }

    {
        std::lock_guard<std::mutex> lock(mutex);
        status = result;
        busy = false;
    }
    idle.notify_all();
    if (run.completed) {
        try {
            run.completed(result);
        } catch (...) {
        }
    }
}

template <int N>
std::string DirichletPolyhedron<N>::MergeWith(std::vector<VectArrayBIN<N>> more, bool sortAfter) {
    if (busy.load()) return "A Dirichlet computation is already running";
    JoinController();
    std::string result;
    try {
        VectArrayBIN<N> own;
        const int lastOwn = DescribingForms<N>(merged, own);
        lstThr = static_cast<int>(more.size());
        partialHypp.resize(lstThr + 1);
        lastPartialHypp.assign(lstThr + 1, -1);
        partialHypp[0] = std::move(own);
        lastPartialHypp[0] = lastOwn;
        for (int t = 1; t <= lstThr; ++t) {
            lastPartialHypp[t] = static_cast<int>(more[t - 1].size()) - 1;
            partialHypp[t] = std::move(more[t - 1]);
        }
        result = MergePartialHypp(sortAfter);
    } catch (const std::bad_alloc&) {
        result = "Not enough memory for the Dirichlet computation";
    }
    std::lock_guard<std::mutex> lock(mutex);
    status = result;
    return result;
}

template <int N> std::string DirichletPolyhedron<N>::MergePartialHypp(bool sortAfter) {
    try {
        merged = ConeResult<N>();
        merge.InitState(true);
        if (wLength < 1) return "Assertion failure";
        for (int t = 0; t <= lstThr; ++t)
            for (int j = 0; j <= lastPartialHypp[t]; ++j)
                merge.AddInequation(partialHypp[t][j]);
        // The equations the workers appended need not be primitive. R^3
        // results are neither sorted nor given a cut form.
        constexpr bool r4 = DirichletTraits<N>::sortAndCutForm;
        const typename Cone::FinishSteps steps{
            .primitive = true, .sortAfter = r4 && sortAfter, .cutFormIfSpans = r4};
        merge.Finish(steps);
        merged = merge.TakeResult(InputType::Dirichlet);
        // The workers of an orbit run keep the points of their shards, chosen
        // by hash among all the workers of all processes, so the merge sees
        // other redundant 1-forms in another order for another number of
        // workers, and its lists and bases would differ. Merged once more from
        // the cone's own description in a canonical order, the same data give
        // the same result whatever the workers and processes.
        if (distinctPoints >= 0) {
            const VectArrayBIN<N> forms = CanonicalForms<N>(merged);
            merge.InitState(true);
            for (const Vect& form : forms)
                merge.AddInequation(form);
            merge.Finish(steps);
            merged = merge.TakeResult(InputType::Dirichlet);
        }
        merged.words = processedPlanes;
        merged.wordLength = levelsDone > 0 ? levelsDone : wLength;
        merged.distinctPoints = distinctPoints;
        merged.distinctElements = withConj;
        merged.qForm = qForm;
        merged.energies = RayEnergies<N>(merged.rays, qForm);
        return "";
    } catch (const std::bad_alloc&) {
        return "Not enough memory for the Dirichlet computation";
    } catch (const std::exception& e) {
        return NameUnit(e.what(), DirichletTraits<N>::engineUnit, DirichletTraits<N>::driverUnit);
    } catch (...) {
        return "Unknown failure in the Dirichlet merge";
    }
}

// The completion of a level of a growing orbit: the ball so far, merged from
// the workers' slots as the final merge does, judged by growUntil.
template <int N> bool DirichletPolyhedron<N>::LevelEnd(bool sortAfter) {
    ++levelsDone;
    int64_t words = 0;
    processedPlanes = CountWords(lastG + 1, levelsDone, words) ? words : -1;
    distinctPoints = 0;
    for (int64_t points : partialDistinct)
        distinctPoints += points;
    const std::string failure = MergePartialHypp(sortAfter);
    if (!failure.empty()) throw TPolyError(failure);
    if (!growUntil(merged, levelsDone)) return false;
    grownLength = levelsDone;
    wLength = levelsDone;
    return true;
}

template <int N> std::string DirichletPolyhedron<N>::Wait() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !busy.load(); });
    }
    JoinController();
    return Status();
}

template <int N> bool DirichletPolyhedron<N>::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return idle.wait_for(lock, timeout, [this] { return !busy.load(); });
}

template <int N> std::string DirichletPolyhedron<N>::Status() const {
    std::lock_guard<std::mutex> lock(mutex);
    return status;
}

// The controller has ended its work or is about to (its completion callback
// may still be returning), so the join is short.
template <int N> void DirichletPolyhedron<N>::JoinController() {
    if (!thrController.joinable()) return;
    if (thrController.get_id() == std::this_thread::get_id())
        thrController.detach();
    else
        thrController.join();
}

template class DirichletPolyhedron<4>;
template class DirichletPolyhedron<3>;

} // namespace pc
