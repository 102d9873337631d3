#include "engine/cone_result.h"

#include "core/utilities.h"

#include <gmp.h>

namespace pc {

template <int N> ConeShape<N> ShapeOf(const ConeResult<N>& r) {
    ConeShape<N> shape;
    std::vector<VectBIN<N>> linearity, equations;
    for (int j = 0; j < N; ++j) {
        if (!r.actCrd[j])
            linearity.push_back(r.coBasis[j]);
        else if (r.pDim < r.d && !r.actSkelCrd[j])
            equations.push_back(r.basis[j]);
    }
    const bool dual = r.iType == InputType::Parametric;
    shape.linearity = dual ? std::move(equations) : std::move(linearity);
    shape.equations = dual ? std::move(linearity) : std::move(equations);
    for (auto* list : {&shape.linearity, &shape.equations})
        for (VectBIN<N>& row : *list)
            NormalizeVectBI<N>(row);
    shape.pDim = r.pDim;
    // dim span(D) = (N - 1 - d) + (pDim + 1), its complement has d - pDim dimensions.
    shape.d = dual ? N - 1 - (r.d - r.pDim) : r.d;
    return shape;
}

template <int N> VectBI RayEnergies(const ElementArrayN<N>& rays, const MatrixBIN<N>& qForm) {
    const int n = LiveCount<N>(rays);
    VectBI energies(n);
    VectBIN<N> qr;
    for (int r = 0; r < n; ++r) {
        MatVectBI<N>(qForm, rays.ee[r].comps, qr);
        ScalarProdBI<N>(rays.ee[r].comps, qr, energies[r]);
    }
    return energies;
}

template <int N> int DescribingForms(const ConeResult<N>& c, VectArrayBIN<N>& forms) {
    // A pointed cone spanning the space has no equations (and the merge
    // chose its cut form instead of the skeleton). Otherwise a basis row of
    // an active coordinate without a skeleton ray vanishes on every ray.
    const bool spans = c.d == N - 1 && c.pDim == N - 1;
    auto equation = [&](int j) { return !spans && c.actCrd[j] && !c.actSkelCrd[j]; };
    const int facets = LiveCount<N>(c.ineqs);
    int count = facets;
    for (int j = 0; j < N; ++j)
        if (equation(j)) count += 2;
    if (forms.size() < static_cast<std::size_t>(count)) forms.resize(count);
    int k = 0;
    for (int f = 0; f < facets; ++f)
        forms[k++] = c.ineqs.ee[f].comps;
    for (int j = 0; j < N; ++j)
        if (equation(j)) {
            forms[k++] = c.basis[j];
            for (int m = 0; m < N; ++m)
                mpz_neg(forms[k][m].mpz(), c.basis[j][m].mpz());
            ++k;
        }
    return k - 1;
}

template ConeShape<4> ShapeOf<4>(const ConeResult03&);
template ConeShape<3> ShapeOf<3>(const ConeResult02&);
template VectBI RayEnergies<4>(const Element03Array&, const Matrix0303BI&);
template VectBI RayEnergies<3>(const Element02Array&, const Matrix0202BI&);
template int DescribingForms<4>(const ConeResult03&, VectArrayBI03&);
template int DescribingForms<3>(const ConeResult02&, VectArrayBI02&);

} // namespace pc
