#pragma once
// The linear program of a cdd file's `maximize` or `minimize` option, solved
// exactly from the double description of the file's cone: a polyhedron is
// empty when its cone has no point at x0 > 0, the objective is unbounded
// when it grows along an extreme ray at x0 = 0 or is not constant along the
// linearity space, and otherwise its optimum is attained at a vertex, an
// extreme ray at x0 > 0 scaled to x0 = 1.

#include "model/cdd_file.h"

#include <string>

namespace pc {

enum class TLpStatus { Optimal, Unbounded, Infeasible };

// The solution in the file's columns: the vertex and the direction without
// x0, the value as the objective's (row / scale) there.
struct TLpSolution {
    TLpStatus status = TLpStatus::Infeasible;
    BigInt value;          // optimal: numerator of the value, in lowest terms
    BigInt valueScale{1};  // its denominator, positive
    TIntRow vertex;        // optimal: numerators of the vertex's coordinates
    BigInt vertexScale{1}; // their common denominator, positive
    // Unbounded: a primitive direction in which the objective grows, an
    // extreme ray at x0 = 0 or a line of the linearity space.
    TIntRow direction;
};

// The cone is the one an H-representation's rows describe, in the file's
// convention.
TLpSolution SolveObjective(const TConeDescription& cone, TCddConvention convention,
                           const TCddObjective& objective);

// "optimal", "unbounded" or "infeasible".
const char* LpStatusName(TLpStatus status);

// p/q in lowest terms, q > 0: "7/2", "-3".
std::string FractionText(BigInt p, BigInt q);

// The status line of a solution: "maximize: optimal value 7/2 at the vertex
// (1, 3/2, 0)", "minimize: unbounded" or "maximize: infeasible".
std::string LpAnswerText(const TLpSolution& solution, bool maximize);

// "maximize: optimal value 7/2 at the vertex (1, 3/2, 0)",
// "minimize: unbounded" or "maximize: infeasible".
std::string SolveCddObjective(const TConeDescription& cone, TCddConvention convention,
                              const TCddObjective& objective);

} // namespace pc
