#pragma once
// Dirichlet cones of hyperbolic data: one template for R^4 (N = 4, the
// projective model of H^3) and R^3 (N = 3, H^2).
//
// When the form Q is Lorentzian, every generator (with a conjugating matrix C:
// every C^-1·g·C) preserves it and the base point q0 is timelike, the
// Dirichlet cone is the cone over the Dirichlet domain of the group centred at
// q0. The analysis below classifies its vertices, measures it and pairs its
// facets through the group elements whose bisectors they are. Everything is
// exact but the volume, which is computed in floating point from the exact
// combinatorics and the exact 1-forms.
//
// Signs: B = σ·Q with σ = ±1 chosen so that B has one negative square (Q of
// signature (3,1) or (2,1): σ = 1; (1,3) or (1,2): σ = -1). A vector x is
// timelike when B(x, x) < 0, in the future when B(x, q0) < 0. The energy of a
// ray r is rᵀ·Q·r, as in the report.

#include "core/types.h"
#include "dirichlet/dirichlet_data.h"
#include "engine/cone_result.h"

#include <string>
#include <vector>

namespace pc {

enum class VertexKind {
    Finite,        // timelike, in the future: a point of hyperbolic space
    Ideal,         // energy 0, in the future: a point at infinity
    BeyondInfinity // spacelike, or on the far side of infinity (in the past)
};

template <int N> struct TFacetPairing {
    // The shortest word, first in the order of the generators' indices (the
    // first letter first), whose element's bisector is the facet; letters are
    // indices 0..lastDirM and the first letter acts first. Empty when no word
    // of the data's length gives the facet.
    std::vector<int> word;
    // The element acting on the base point: g[ik]···g[i1], with a conjugating
    // matrix C^-1·g[ik]···g[i1]·C. Meaningful when word is not empty.
    MatrixBIN<N> element{};
    // The facet of the inverse element, which the element maps onto this one;
    // -1: unpaired. An element of order two pairs its facet with itself.
    int partner = -1;
};

template <int N> struct THyperbolicDomain {
    bool hyperbolic = false;
    std::string notHyperbolic;     // why the data are not hyperbolic; "" when they are
    std::vector<VertexKind> kinds; // one per ray of the result
    // Pointed, spanning R^N and no vertex beyond infinity.
    bool finiteVolume = false;
    // R^4: the volume, R^3: the area; approximate (double precision from exact
    // data), meaningful only when finiteVolume (otherwise infinite).
    double volume = 0;
    std::vector<TFacetPairing<N>> pairing; // one per facet of the result
    int unpaired = 0;                      // facets without partner
};

// σ of the form (see above): 1 or -1 when Q is symmetric, non-degenerate and
// Lorentzian, 0 otherwise. Exact.
template <int N> int LorentzSign(const MatrixBIN<N>& q);

// "" when the data are hyperbolic, otherwise why not.
template <int N> std::string HyperbolicRefusal(const DirichletData<N>& data);

// The kind of every ray of `result`, for a Lorentzian form of sign σ.
template <int N>
std::vector<VertexKind> VertexKinds(const ConeResult<N>& result, const MatrixBIN<N>& q,
                                    const VectBIN<N>& q0);

// The volume (R^4) or area (R^3) of the polytope whose cone is `result`, a
// pointed cone spanning R^N whose rays are finite or ideal, measured from the
// interior point `centre` (which changes only the rounding). R^4: the cone
// over each facet from the centre is cut into orthoschemes; R^3: Gauss–Bonnet.
template <int N>
double HyperbolicVolume(const ConeResult<N>& result, const MatrixBIN<N>& q,
                        const VectBIN<N>& centre);

// The pairing of the facets of a Dirichlet result by the data's elements, found
// again by walking the ball of the data's word length level by level, each
// point (with C: each element) once, until every facet has its element.
template <int N>
std::vector<TFacetPairing<N>> PairFacets(const ConeResult<N>& result, const DirichletData<N>& data);

// Everything above for the result of a Dirichlet computation on `data`; only
// hyperbolic and notHyperbolic when the data are not hyperbolic.
template <int N>
THyperbolicDomain<N> AnalyseHyperbolic(const ConeResult<N>& result, const DirichletData<N>& data);

extern template int LorentzSign<4>(const Matrix0303BI&);
extern template int LorentzSign<3>(const Matrix0202BI&);
extern template std::string HyperbolicRefusal<4>(const DirichletData03&);
extern template std::string HyperbolicRefusal<3>(const DirichletData02&);
extern template std::vector<VertexKind> VertexKinds<4>(const ConeResult03&, const Matrix0303BI&,
                                                       const Vect03BI&);
extern template std::vector<VertexKind> VertexKinds<3>(const ConeResult02&, const Matrix0202BI&,
                                                       const Vect02BI&);
extern template double HyperbolicVolume<4>(const ConeResult03&, const Matrix0303BI&,
                                           const Vect03BI&);
extern template double HyperbolicVolume<3>(const ConeResult02&, const Matrix0202BI&,
                                           const Vect02BI&);
extern template std::vector<TFacetPairing<4>> PairFacets<4>(const ConeResult03&,
                                                            const DirichletData03&);
extern template std::vector<TFacetPairing<3>> PairFacets<3>(const ConeResult02&,
                                                            const DirichletData02&);
extern template THyperbolicDomain<4> AnalyseHyperbolic<4>(const ConeResult03&,
                                                          const DirichletData03&);
extern template THyperbolicDomain<3> AnalyseHyperbolic<3>(const ConeResult02&,
                                                          const DirichletData02&);

} // namespace pc
