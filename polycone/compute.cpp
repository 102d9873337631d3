/*
 * Runs the library's computations for callers that hand over a whole input and wait for the
 * result: rows through the PolyhedralCone engine, Dirichlet data through DirichletPolyhedron,
 * either alone in this process or through a caller's runner. Each run first takes the memory
 * reserve back after an earlier failure. It keeps the engine in an inner block, so the engine's
 * storage is gone before a failure's status becomes an exception. The caller's stop flag, poll and
 * progress hooks are passed to the engine. UntilDomainComplete builds the judge that stops a
 * growing orbit once the facets repeat and the hyperbolic domain is complete.
 */
#include "polycone/compute.h"

#include "core/memory.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "dirichlet/hyperbolic.h"
#include "engine/polyhedral_cone.h"

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace pc {

namespace {

void ThrowIfStopped(const TComputeOptions& options) {
    // A null pointer means the caller cannot stop the run, so only a flag that is present and
    // raised throws.
    if (options.stop && options.stop->load()) throw TPolyError("Terminated by user");
}

// Before a computation: the reserve of core/memory.h is taken again after an
// earlier failure, or the computation is not started.
void RearmAfterFailure() {
    // A reserve that cannot be taken again refuses the run before any work, with the message a
    // failed run would give.
    if (MemoryExhausted() && !RearmMemoryReserve()) throw TOutOfMemory("Not enough memory");
}

// A failed computation's message as what the front door throws: running out
// of memory as a std::bad_alloc, anything else as TPolyError. The
// computation's storage is released by then, so the reserve comes back.
[[noreturn]] void Fail(const std::string& status) {
    // rfind from position 0 tests only for the prefix, so "Not enough memory" followed by more
    // detail still counts and keeps its whole text.
    const bool memory = status.rfind("Not enough memory", 0) == 0;
    // Any other message while the reserve is spent is replaced by "Not enough memory"; in both
    // cases the reserve is taken again before throwing.
    if (memory || MemoryExhausted()) {
        RearmMemoryReserve();
        throw TOutOfMemory(memory ? status : "Not enough memory");
    }
    throw TPolyError(status);
}

template <int N>
std::string RunDriver(DirichletPolyhedron<N>& driver, const DirichletData<N>& data,
                      const TComputeOptions& options) {
    driver.link.sortAfter = options.sortAfter;
    driver.link.stop = options.stop;
    driver.link.orbit = options.orbit;
    driver.link.progress = options.progress;
    // threads 0 is the default and means one worker per logical processor; ComputeDirichlet has
    // already refused values below 0 and above 64.
    const int workers = options.threads > 0 ? options.threads : ProcessorCount();
    std::string status;
    // With a runner, starting and waiting are both the runner's, and the poll hook is not called
    // here.
    if (options.runner) {
        status = options.runner->Run(driver, data, workers);
    } else {
        // A non-empty status here means the start itself failed, and there is nothing to wait for.
        status = driver.ComputePolyhedralCone(data, workers);
        if (status.empty()) {
            // Without a poll hook the calling thread blocks in Wait; with one it wakes every 50 ms
            // to call it, and the hook may raise the stop flag the driver holds.
            if (options.poll)
                while (!driver.WaitFor(std::chrono::milliseconds(50)))
                    options.poll();
            status = driver.Wait();
        }
    }
    return status;
}

} // namespace

template <int N>
ConeResult<N> ComputeCone(VectArrayBIN<N> rows, InputType mode, const TComputeOptions& options) {
    // Dirichlet input needs a form, a base point and generators, which rows alone do not carry.
    if (mode == InputType::Dirichlet)
        throw TPolyError("Dirichlet data are computed by ComputeDirichlet");
    RearmAfterFailure();
    std::string status;
    ConeResult<N> result;
    {
        PolyhedralCone<N> engine;
        engine.link.sortBefore = options.sortBefore;
        engine.link.sortAfter = options.sortAfter;
        engine.link.incidenceSets = options.incidenceSets;
        engine.link.stop = options.stop;
        engine.link.processMessages = options.poll;
        engine.link.updateMeter = options.progress;
        // The first argument is the index of the last row, e.g. 5 for 6 rows; the last one tells
        // the engine whether the rows are 1-forms or rays.
        status = engine.ComputePolyhedralCone(static_cast<int>(rows.size()) - 1, rows,
                                              mode == InputType::Hyperplanes);
        // Only the engine's copy of the input was needed, and only while it ran.
        VectArrayBIN<N>().swap(rows);
        // The result is taken while the engine still lives; on failure nothing is taken, and the
        // engine is destroyed at the closing brace before Fail takes the reserve back.
        if (status.empty()) result = engine.TakeResult(mode);
    }
    if (!status.empty()) Fail(status);
    return result;
}

template <int N>
ConeResult<N> ComputeDirichlet(const DirichletData<N>& data, const TComputeOptions& options,
                               const TGrowUntil<N>& growUntil) {
    // A library caller may pass any int: 0 passes and becomes one worker per processor in
    // RunDriver, negative or above 64 is refused.
    if (options.threads < 0 || options.threads > 64)
        throw TPolyError("threads takes a whole number from 1 to 64, not " +
                         std::to_string(options.threads));
    RearmAfterFailure();
    std::string status;
    ConeResult<N> result;
    {
        DirichletPolyhedron<N> driver;
        driver.growUntil = growUntil;
        status = RunDriver(driver, data, options);
        if (status.empty()) result = driver.TakeResult();
        // A growing run whose grownLength is still 0 had no ball accepted by the judge, and is
        // turned into a failure although the driver reported none.
        if (status.empty() && growUntil && driver.grownLength == 0)
            status = OrbitDidNotSuffice(data.DirWLength);
    }
    if (!status.empty()) Fail(status);
    // Stopped workers leave the cone of the words seen so far: not this one.
    ThrowIfStopped(options);
    return result;
}

template <int N> TGrowUntil<N> UntilDomainComplete(const DirichletData<N>& data) {
    // The previous level's facets sit behind a shared pointer because the returned std::function
    // may be copied; every copy then compares against the same remembered list.
    auto previous = std::make_shared<std::vector<VectBIN<N>>>();
    return [data, previous](const ConeResult<N>& cone, int radius) {
        std::vector<VectBIN<N>> facets;
        // Only the live facets' 1-forms are compared, in the engine's order, so vector equality
        // also counts a change of order as a change.
        for (int f = 0; f < LiveCount<N>(cone.ineqs); ++f)
            facets.push_back(cone.ineqs.ee[f].comps);
        const bool same = facets == *previous;
        *previous = std::move(facets);
        // The first call finds an empty previous list and returns false unless the cone has no
        // facets; the domain is analysed only once the facets repeat.
        if (!same) return false;
        // The analysis reads the radius from the data's word length, so a copy carries the level
        // being judged.
        DirichletData<N> ball = data;
        ball.DirWLength = radius;
        const THyperbolicDomain<N> domain = AnalyseHyperbolic<N>(cone, ball);
        return domain.finiteVolume && domain.unpaired == 0;
    };
}

// Only R^4 and R^3 are instantiated here; the header's extern declarations keep other files from
// instantiating them again.
template ConeResult<4> ComputeCone<4>(VectArrayBI03, InputType, const TComputeOptions&);
template ConeResult<3> ComputeCone<3>(VectArrayBI02, InputType, const TComputeOptions&);
template ConeResult<4> ComputeDirichlet<4>(const DirichletData03&, const TComputeOptions&,
                                           const TGrowUntil<4>&);
template ConeResult<3> ComputeDirichlet<3>(const DirichletData02&, const TComputeOptions&,
                                           const TGrowUntil<3>&);

template TGrowUntil<4> UntilDomainComplete<4>(const DirichletData03&);
template TGrowUntil<3> UntilDomainComplete<3>(const DirichletData02&);

} // namespace pc
