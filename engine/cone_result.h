#pragma once
// The results of one computation as the document keeps them: the user's cone
// of R^N (N = 4 or 3), whatever the input mode. The engine reuses its own lists
// at its next computation, so the document holds a copy; the main window, the
// report and polycone-cli all read this record.
//
// In the Rays mode the engine has computed the dual cone: its rays are the
// user's facets and its 1-forms the user's rays. CopyFrom swaps them back, so
// that ineqs always holds the facets and rays the extreme rays. The dimensions
// and bases stay the engine's, those of the dual; ShapeOf reads the user's
// cone from them.

#include "core/types.h"

#include <vector>

namespace pc {

template <int N> class PolyhedralCone;
template <int N> class DirichletPolyhedron;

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
    int64_t words = -1; // Dirichlet: the number of words, one 1-form each; -1 otherwise

    // A pointed cone spanning R^N: the only case that is drawn and has edges.
    bool PointedFullDimensional() const { return d == N - 1 && pDim == N - 1; }

    // Takes the results of a successful computation in mode `mode`; only the
    // live elements 0..last are copied.
    void CopyFrom(const PolyhedralCone<N>& engine, InputType mode);

    // The same without copying the element lists: they move out of the engine,
    // which starts its next computation with empty lists, as a new one does.
    // Copying the incidence sets of a large result costs a good part of the
    // computation itself.
    void TakeFrom(PolyhedralCone<N>& engine, InputType mode);

    // The results of a Dirichlet driver whose workers have finished, with the
    // number of words it went through. The driver keeps its own copy.
    void CopyFrom(const DirichletPolyhedron<N>& driver);

  private:
    void CopyRest(const PolyhedralCone<N>& engine, InputType mode);
};

using ConeResult03 = ConeResult<4>;
using ConeResult02 = ConeResult<3>;

extern template struct ConeResult<4>;
extern template struct ConeResult<3>;

// The user's cone in the terms of the Hyperplanes mode, whatever mode computed
// it: what the report states about the cone.
template <int N> struct ConeShape {
    int d = -1;    // the linearity space has dimension N - 1 - d
    int pDim = -1; // pDim + 1 = dimension of the cone modulo its linearity space
    std::vector<VectBIN<N>> linearity; // a basis of the linearity space
};

// In the Rays mode the engine's numbers describe the dual cone D: the user's
// linearity space is the orthogonal complement of D's span and the user's
// span the orthogonal complement of D's linearity space, so the dimension
// modulo the linearity space is the same for both. The basis is then the
// equations of D's span, primitive. Otherwise the engine's own numbers and
// co-basis rows.
template <int N> ConeShape<N> ShapeOf(const ConeResult<N>& result);
extern template ConeShape<4> ShapeOf<4>(const ConeResult03&);
extern template ConeShape<3> ShapeOf<3>(const ConeResult02&);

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
