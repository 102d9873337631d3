#include "engine/cone_result.h"

#include "core/utilities.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "engine/polyhedral_cone.h"

#include <utility>

namespace pc {

namespace {

template <int N> void CopyLive(const ElementArrayN<N>& from, ElementArrayN<N>& to) {
    const int n = LiveCount<N>(from);
    to.ee.assign(from.ee.begin(), from.ee.begin() + n);
    to.last = n - 1;
}

template <int N> void MoveLive(ElementArrayN<N>& from, ElementArrayN<N>& to) {
    const int n = LiveCount<N>(from);
    to.ee = std::move(from.ee);
    to.ee.resize(n);
    to.last = n - 1;
    from.ee.clear();
    from.last = -1;
}

} // namespace

template <int N> void ConeResult<N>::CopyFrom(const PolyhedralCone<N>& engine, InputType mode) {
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

template <int N> void ConeResult<N>::CopyFrom(const DirichletPolyhedron<N>& driver) {
    CopyFrom(driver.Result(), InputType::Dirichlet);
    words = driver.processedPlanes;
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
    words = -1;
}

template <int N> ConeShape<N> ShapeOf(const ConeResult<N>& r) {
    ConeShape<N> shape;
    if (r.iType != InputType::Parametric) {
        shape.d = r.d;
        shape.pDim = r.pDim;
        for (int i = 0; i < N; ++i)
            if (!r.actCrd[i]) shape.linearity.push_back(r.coBasis[i]);
        return shape;
    }
    // dim span(D) = (N - 1 - d) + (pDim + 1), its complement has d - pDim dimensions.
    shape.d = N - 1 - (r.d - r.pDim);
    shape.pDim = r.pDim;
    // After the skeleton step the basis rows of active coordinates without a
    // skeleton ray vanish on D's rays and linearity space: the equations of its
    // span. When D's section spans its quotient (pDim = d) there are none, and
    // the flags may be unset because that step did not run.
    if (r.pDim < r.d)
        for (int i = 0; i < N; ++i)
            if (r.actCrd[i] && !r.actSkelCrd[i]) {
                shape.linearity.push_back(r.basis[i]);
                NormalizeVectBI<N>(shape.linearity.back());
            }
    return shape;
}

template ConeShape<4> ShapeOf<4>(const ConeResult03&);
template ConeShape<3> ShapeOf<3>(const ConeResult02&);

template struct ConeResult<4>;
template struct ConeResult<3>;

} // namespace pc
