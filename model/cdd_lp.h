#pragma once
// The linear program of a cdd file's `maximize` or `minimize` option, solved
// exactly from the double description of the file's cone: a polyhedron is
// empty when its cone has no point at x0 > 0, the objective is unbounded
// when it grows along an extreme ray at x0 = 0 or is not constant along the
// linearity space, and otherwise its optimum is attained at a vertex, an
// extreme ray at x0 > 0 scaled to x0 = 1.

#include "model/cdd_file.h"

#include <string>
#include <vector>

namespace pc {

// The answer of a linear program, exact: numbers as integers or fractions p/q
// in lowest terms.
struct TCddOptimum {
    bool maximize = true;
    enum class Status { Optimal, Unbounded, Infeasible } status = Status::Infeasible;
    std::string value;               // the optimal value, when Optimal
    std::vector<std::string> vertex; // a vertex where it is attained, when Optimal

    const char* StatusName() const; // "optimal", "unbounded", "infeasible"
    // The status line: "maximize: optimal value 7/2 at the vertex (1, 3/2, 0)".
    std::string Text() const;
};

TCddOptimum SolveCddProgram(const TConeDescription& cone, TCddConvention convention,
                            const TCddObjective& objective);

// "maximize: optimal value 7/2 at the vertex (1, 3/2, 0)",
// "minimize: unbounded" or "maximize: infeasible". The cone is the one an
// H-representation's rows describe, in the file's convention.
std::string SolveCddObjective(const TConeDescription& cone, TCddConvention convention,
                              const TCddObjective& objective);

} // namespace pc
