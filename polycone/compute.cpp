#include "polycone/compute.h"

#include "core/utilities.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "engine/polyhedral_cone.h"

#include <chrono>
#include <utility>

namespace pc {

namespace {

void ThrowIfStopped(const TComputeOptions& options) {
    if (options.stop && options.stop->load()) throw TPolyError("Terminated by user");
}

} // namespace

template <int N>
ConeResult<N> ComputeCone(VectArrayBIN<N> rows, InputType mode, const TComputeOptions& options) {
    if (mode == InputType::Dirichlet)
        throw TPolyError("Dirichlet data are computed by ComputeDirichlet");
    PolyhedralCone<N> engine;
    engine.link.sortBefore = options.sortBefore;
    engine.link.sortAfter = options.sortAfter;
    engine.link.stop = options.stop;
    engine.link.processMessages = options.poll;
    engine.link.updateMeter = options.progress;
    const std::string status = engine.ComputePolyhedralCone(static_cast<int>(rows.size()) - 1,
                                                            rows, mode == InputType::Hyperplanes);
    if (!status.empty()) throw TPolyError(status);
    // Only the engine's copy of the input was needed, and only while it ran.
    VectArrayBIN<N>().swap(rows);
    return engine.TakeResult(mode);
}

template <int N>
ConeResult<N> ComputeDirichlet(const DirichletData<N>& data, const TComputeOptions& options) {
    if (options.threads < 0 || options.threads > 64)
        throw TPolyError("threads takes a whole number from 1 to 64, not " +
                         std::to_string(options.threads));
    DirichletPolyhedron<N> driver;
    driver.link.sortAfter = options.sortAfter;
    driver.link.stop = options.stop;
    driver.link.orbit = options.orbit;
    driver.link.progress = options.progress;
    const int workers = options.threads > 0 ? options.threads : ProcessorCount();
    std::string status;
    if (options.runner) {
        status = options.runner->Run(driver, data, workers);
    } else {
        status = driver.ComputePolyhedralCone(data, workers);
        if (status.empty()) {
            if (options.poll)
                while (!driver.WaitFor(std::chrono::milliseconds(50)))
                    options.poll();
            status = driver.Wait();
        }
    }
    if (!status.empty()) throw TPolyError(status);
    // Stopped workers leave the cone of the words seen so far: not this one.
    ThrowIfStopped(options);
    return driver.TakeResult();
}

template ConeResult<4> ComputeCone<4>(VectArrayBI03, InputType, const TComputeOptions&);
template ConeResult<3> ComputeCone<3>(VectArrayBI02, InputType, const TComputeOptions&);
template ConeResult<4> ComputeDirichlet<4>(const DirichletData03&, const TComputeOptions&);
template ConeResult<3> ComputeDirichlet<3>(const DirichletData02&, const TComputeOptions&);

} // namespace pc
