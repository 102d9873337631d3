/*
 * Builds test vectors and matrices from lists of longs and packs generators, word length, base
 * point and form into Dirichlet input.
 */
#pragma once
// Vectors, matrices and data of the Dirichlet tests written out as small
// integers.

#include "core/utilities.h"
#include "dirichlet/dirichlet_data.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace pc::testing_matrices {

// Components are filled in list order; a list longer than N would write past the vector.
template <int N> VectBIN<N> V(std::initializer_list<long> c) {
    VectBIN<N> v;
    int i = 0;
    for (long x : c)
        v[i++] = x;
    return v;
}

// Each inner list becomes one row, in order.
template <int N> MatrixBIN<N> M(std::initializer_list<std::initializer_list<long>> rows) {
    MatrixBIN<N> m;
    int r = 0;
    for (const auto& row : rows)
        m[r++] = V<N>(row);
    return m;
}

template <int N> MatrixBIN<N> Identity() {
    MatrixBIN<N> m;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            m[i][j] = i == j ? 1 : 0;
    return m;
}

// Entries beyond the list stay 0, like the rest of the matrix.
template <int N> MatrixBIN<N> Diag(std::initializer_list<long> d) {
    MatrixBIN<N> m = Identity<N>();
    int i = 0;
    for (long x : d) {
        m[i][i] = x;
        ++i;
    }
    // Clears the identity's remaining diagonal entries.
    for (; i < N; ++i)
        m[i][i] = 0;
    return m;
}

template <int N>
DirichletData<N> Data(std::vector<MatrixBIN<N>> gens, int wLen, VectBIN<N> q0,
                      MatrixBIN<N> q = Identity<N>()) {
    DirichletData<N> data;
    data.DirM = std::move(gens);
    // The index of the last generator, so -1 for an empty list.
    data.lastDirM = static_cast<int>(data.DirM.size()) - 1;
    data.DirWLength = wLen;
    data.QPoint = q0;
    data.QForm = q;
    return data;
}

} // namespace pc::testing_matrices
