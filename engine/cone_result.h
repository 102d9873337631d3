#pragma once
// The result of one computation: the user's cone of R^N (N = 4 or 3), whatever
// the input mode, as the engine and the Dirichlet driver hand it over
// (PolyhedralCone::TakeResult, DirichletPolyhedron::Result) and as the
// window, polycone-cli, the Python module and the library's callers keep it.
//
// In the Rays mode the engine has computed the dual cone: its rays are the
// user's facets and its 1-forms the user's rays. The hand-over swaps them
// back, so that ineqs always holds the facets and rays the extreme rays. The
// dimensions and bases stay the engine's, those of the dual; ShapeOf reads
// the user's cone from them.

#include "core/types.h"

#include <cstdint>
#include <vector>

namespace pc {

template <int N> struct ConeResult {
    InputType iType = InputType::Hyperplanes; // the mode that produced the result
    // The engine's dimensions: of the dual cone in the Rays mode (see ShapeOf).
    int d = -1;             // d + 1 active coordinates; the linearity space has dimension N - 1 - d
    int pDim = -1;          // pDim + 1 = dimension of the cone modulo its linearity space
    ElementArrayN<N> ineqs; // the facets, each with its incident rays
    ElementArrayN<N> rays;  // the extreme rays, each with its incident facets
    MatrixBIN<N> basis;
    MatrixBIN<N> coBasis; // rows at inactive coordinates span the linearity space
    VectorBoolN<N> actCrd{};
    VectorBoolN<N> actSkelCrd{};
    VectBIN<N> cutForm; // pointed and full-dimensional: positive on every ray

    // ---- Dirichlet results only ------------------------------------------------------
    int64_t words = -1; // the number of words, one 1-form each; -1 otherwise
    int wordLength = 0; // the longest words (an orbit: the ball's radius); 0 otherwise
    // An orbit run: the points of the ball it visited, the centre included
    // (with a conjugating matrix: the group elements); -1 otherwise.
    int64_t distinctPoints = -1;
    bool distinctElements = false; // they are group elements
    MatrixBIN<N> qForm{};          // the bilinear form Q
    VectBI energies;               // per ray r: Q(r, r); empty for other results

    // A pointed cone spanning R^N: the only case that is drawn and has edges.
    bool PointedFullDimensional() const { return d == N - 1 && pDim == N - 1; }
};

using ConeResult03 = ConeResult<4>;
using ConeResult02 = ConeResult<3>;

// The user's cone in the terms of the Hyperplanes mode, whatever mode computed
// it: what the report, the cdd files, JSON and the module state about it.
template <int N> struct ConeShape {
    int d = -1;    // the linearity space has dimension N - 1 - d
    int pDim = -1; // pDim + 1 = dimension of the cone modulo its linearity space
    std::vector<VectBIN<N>> linearity; // a basis of the linearity space, primitive rows
    std::vector<VectBIN<N>> equations; // a basis of the 1-forms vanishing on the span, primitive
};

// The engine's linearity space is spanned by the co-basis rows of its inactive
// coordinates, and the equations of its span are the basis rows of active
// coordinates that got no skeleton ray (a cone whose section spans the
// quotient, pDim = d, has none, and its flags may be unset because the
// skeleton step did not run). In the Rays mode these describe the dual cone
// D: the user's linearity space is the orthogonal complement of D's span and
// the user's span the orthogonal complement of D's linearity space, so the
// two lists swap, and the dimension modulo the linearity space is the same.
template <int N> ConeShape<N> ShapeOf(const ConeResult<N>& result);
extern template ConeShape<4> ShapeOf<4>(const ConeResult03&);
extern template ConeShape<3> ShapeOf<3>(const ConeResult02&);

// Q(r, r) of every ray of a result, the energies of a Dirichlet result.
template <int N> VectBI RayEnergies(const ElementArrayN<N>& rays, const MatrixBIN<N>& qForm);
extern template VectBI RayEnergies<4>(const Element03Array&, const Matrix0303BI&);
extern template VectBI RayEnergies<3>(const Element02Array&, const Matrix0202BI&);

// The 1-forms that describe a computed cone of the Hyperplanes or Dirichlet
// mode (a Dirichlet worker's, or a merged result): its facets, then each
// equation of its span together with the opposite 1-form. Written to
// forms[0..]; returns the last index, -1 for the whole space.
template <int N> int DescribingForms(const ConeResult<N>& cone, VectArrayBIN<N>& forms);
extern template int DescribingForms<4>(const ConeResult03&, VectArrayBI03&);
extern template int DescribingForms<3>(const ConeResult02&, VectArrayBI02&);

// Number of live records of a list, never more than it stores.
template <int N> int LiveCount(const ElementArrayN<N>& a) {
    const int n = a.last + 1;
    return n < 0 ? 0 : (n > static_cast<int>(a.ee.size()) ? static_cast<int>(a.ee.size()) : n);
}

// Number of valid entries of an incidence list, never more than it stores.
template <int N> int KerCount(const ElementN<N>& e) {
    const int n = e.last + 1;
    return n < 0 ? 0 : (n > static_cast<int>(e.ker.size()) ? static_cast<int>(e.ker.size()) : n);
}

} // namespace pc
