/*
 * Fills a ConeResult from a PolyhedralCone engine, either by copying or by moving its record
 * arrays. Parametric input swaps roles, so the engine's rays become the result's inequalities and
 * its inequalities the rays. Both paths end in CopyRest for the remaining fields.
 */
#include "model/cone_result.h"

#include "engine/polyhedral_cone.h"

#include <utility>

namespace pc {

namespace {

template <int N> void CopyLive(const ElementArrayN<N>& from, ElementArrayN<N>& to) {
    // Only the first LiveCount records are kept. `last` becomes n - 1, so zero records gives -1.
    const int n = LiveCount<N>(from);
    to.ee.assign(from.ee.begin(), from.ee.begin() + n);
    to.last = n - 1;
}

template <int N> void MoveLive(ElementArrayN<N>& from, ElementArrayN<N>& to) {
    const int n = LiveCount<N>(from);
    // Moving keeps the buffer without copying. `from` is then cleared to an empty array with
    // `last` = -1, so the engine no longer holds these records.
    to.ee = std::move(from.ee);
    to.ee.resize(n);
    to.last = n - 1;
    from.ee.clear();
    from.last = -1;
}

} // namespace

template <int N> void ConeResult<N>::CopyFrom(const PolyhedralCone<N>& engine, InputType mode) {
    // With Parametric input the engine's rays fill `ineqs` and its inequalities fill `rays`.
    const bool dual = mode == InputType::Parametric;
    CopyLive<N>(dual ? engine.rays : engine.ineqs, ineqs);
    CopyLive<N>(dual ? engine.ineqs : engine.rays, rays);
    CopyRest(engine, mode);
}

template <int N> void ConeResult<N>::TakeFrom(PolyhedralCone<N>& engine, InputType mode) {
    const bool dual = mode == InputType::Parametric;
    MoveLive<N>(dual ? engine.rays : engine.ineqs, ineqs);
    MoveLive<N>(dual ? engine.ineqs : engine.rays, rays);
    CopyRest(engine, mode);
}

template <int N> void ConeResult<N>::CopyRest(const PolyhedralCone<N>& engine, InputType mode) {
    iType = mode;
    d = engine.d;
    pDim = engine.pDim;
    basis = engine.basis;
    coBasis = engine.coBasis;
    actCrd = engine.actCrd;
    actSkelCrd = engine.actSkelCrd;
    cutForm = engine.cutForm;
}

template struct ConeResult<4>;
template struct ConeResult<3>;

} // namespace pc
