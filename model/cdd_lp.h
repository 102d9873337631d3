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

// "maximize: optimal value 7/2 at the vertex (1, 3/2, 0)",
// "minimize: unbounded" or "maximize: infeasible". The cone is the one an
// H-representation's rows describe, in the file's convention.
std::string SolveCddObjective(const TConeDescription& cone, TCddConvention convention,
                              const TCddObjective& objective);

} // namespace pc
