/*
 * Tests the solving of a cdd file's objective. The text is read into a cone, the engine computes
 * the double description of its 1-forms, and SolveCddObjective takes that description with the
 * file's convention and objective. The answer is text: the optimal value with a vertex,
 * "unbounded" or "infeasible".
 */
#include "model/cdd_lp.h"

#include "engine/polyhedral_cone.h"
#include "model/cdd_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace pc;

namespace {

// The cone's rows are copied into an engine array N wide. A non-empty status from the engine is
// returned as the answer in place of a solution.
template <int N> std::string Solve(const TCddCone& cone) {
    VectArrayBIN<N> cc(cone.vectors.size());
    for (std::size_t i = 0; i < cone.vectors.size(); ++i)
        for (int k = 0; k < N; ++k)
            cc[i][k] = cone.vectors[i][k];
    PolyhedralCone<N> engine;
    // The first argument is the index of the last row; true reads the rows as 1-forms.
    const std::string status =
        engine.ComputePolyhedralCone(static_cast<int>(cc.size()) - 1, cc, true);
    if (!status.empty()) return status;
    return SolveCddObjective(DescribeCone<N>(engine.TakeResult(InputType::Hyperplanes)),
                             cone.convention, cone.objective);
}

// n selects the engine's width: 4 for n = 4, 3 for anything else. Files that name no
// representation are read as H.
std::string SolveText(const std::string& text) {
    const TCddCone cone = CddCone(ParseCddText(text, TCddRepresentation::H));
    return cone.n == 4 ? Solve<4>(cone) : Solve<3>(cone);
}

// The cube [-1, 1]^3, given as the six rows 1 ± x_i ≥ 0.
const std::string kCube = "H-representation\nbegin\n6 4 integer\n1 1 0 0\n1 -1 0 0\n1 0 1 0\n"
                          "1 0 -1 0\n1 0 0 1\n1 0 0 -1\nend\n";

} // namespace

// The optimum of a file's objective, from the double description of its cone
// in both conventions and both dimensions. Where the optimum is attained on
// a whole face, only the value is certain: the expected text is then a prefix.
TEST(CddLinearProgram, OptimaOfSmallPrograms) {
    // Each case pairs a file with its expected answer, or with a prefix of it. For example, 1/3 +
    // 3/2 + 0 + 1 = 17/6 at (3/2, 0, 1), and on the cube 0 + 1 + 1/2 + 1 = 5/2 at (1, 1, 1).
    struct Case {
        const char* what;
        std::string text;
        std::string answer;
    } cases[] = {
        {"a vertex of the cube", kCube + "maximize 0 1 1/2 1\n",
         "maximize: optimal value 5/2 at the vertex (1, 1, 1)"},
        {"the opposite vertex", kCube + "minimize 0 1 1/2 1\n",
         "minimize: optimal value -5/2 at the vertex (-1, -1, -1)"},
        {"a rational vertex and a rational constant",
         "begin\n5 4 rational\n0 1 0 0\n0 0 1 0\n3 -2 -2 0\n0 0 0 1\n1 0 0 -1\nend\n"
         "maximize 1/3 1 0 1\n",
         "maximize: optimal value 17/6 at the vertex (3/2, 0, 1)"},
        {"a polyhedron of R^2",
         "begin\n4 3 integer\n1 1 0\n1 -1 0\n1 0 1\n1 0 -1\nend\n"
         "maximize 0 1 1\n",
         "maximize: optimal value 2 at the vertex (1, 1)"},
        {"nonnegative bounds the simplex from below",
         "H-representation\nnonnegative\nbegin\n1 4 integer\n3 -1 -1 -1\nend\n"
         "minimize 1/3 1 2 3\n",
         "minimize: optimal value 1/3 at the vertex (0, 0, 0)"},
        {"nonnegative, the far vertex",
         "H-representation\nnonnegative\nbegin\n1 4 integer\n3 -1 -1 -1\nend\n"
         "maximize 0 1 2 3\n",
         "maximize: optimal value 9 at the vertex (0, 0, 3)"},
        {"a cone of R^3: the apex",
         "begin\n3 4 integer\n0 1 0 0\n0 0 1 0\n0 0 0 1\nend\n"
         "minimize 2 1 1 1\n",
         "minimize: optimal value 2 at the vertex (0, 0, 0)"},
        {"a cone of R^4: the apex",
         "begin\n4 5 integer\n0 1 0 0 0\n0 0 1 0 0\n0 0 0 1 0\n0 0 0 0 1\nend\nmaximize 0 -1 0 0 "
         "0\n",
         "maximize: optimal value 0 at the vertex (0, 0, 0, 0)"},
        {"a cone, along a ray", "begin\n1 4 integer\n0 1 1 1\nend\nmaximize 0 1 0 0\n",
         "maximize: unbounded"},
        {"a recession ray", "begin\n1 4 integer\n-1 1 0 0\nend\nmaximize 0 1 0 0\n",
         "maximize: unbounded"},
        {"a slab, across its lines",
         "linearity 1 1\nbegin\n2 4 integer\n0 1 0 0\n1 -1 0 0\nend\nmaximize 0 0 1 0\n",
         "maximize: unbounded"},
        {"a slab, along its lines: a point of the face",
         "begin\n2 4 integer\n0 1 0 0\n1 -1 0 0\nend\nmaximize 0 2 0 0\n",
         "maximize: optimal value 2 at the vertex (1, "},
        {"an equation with a line",
         "linearity 1 1\nbegin\n1 4 integer\n-1 1 1 0\nend\n"
         "minimize 0 1 1 0\n",
         "minimize: optimal value 1 at the vertex ("},
        {"contradicting rows", "begin\n2 4 integer\n-1 1 0 0\n0 -1 0 0\nend\nminimize 0 1 0 0\n",
         "minimize: infeasible"},
        {"infeasible comes before unbounded",
         "linearity 1 1\nbegin\n1 4 integer\n1 0 0 0\nend\nmaximize 0 1 0 0\n",
         "maximize: infeasible"},
        {"no rows: the whole space", "begin\n0 4 integer\nend\nmaximize 0 0 0 1\n",
         "maximize: unbounded"},
        {"no rows, a constant objective", "begin\n0 4 integer\nend\nmaximize 7 0 0 0\n",
         "maximize: optimal value 7 at the vertex ("},
        {"the objective wrapped over lines, after other options",
         kCube + "incidence\nmaximize 0\n 1 1/2\n1\n* the end\n",
         "maximize: optimal value 5/2 at the vertex (1, 1, 1)"},
    };
    // Only as many characters as the expected text holds are compared, so a prefix leaves the
    // vertex of a whole optimal face unchecked. The full answer is printed when they differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = SolveText(c.text);
        EXPECT_EQ(got.substr(0, c.answer.size()), c.answer) << got;
    }
}
