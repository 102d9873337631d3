// The cone over the cube [-1,1]^3 from its six 1-forms; prints its eight rays.
#include "core/utilities.h"
#include "engine/polyhedral_cone.h"
#include <iostream>

int main() {
    pc::VectArrayBI03 forms{{1, 1, 0, 0},  {1, -1, 0, 0}, {1, 0, 1, 0},
                            {1, 0, -1, 0}, {1, 0, 0, 1},  {1, 0, 0, -1}};
    pc::TPolyhedralCone03 cone;
    const std::string error = cone.ComputePolyhedralCone(5, forms, true);
    if (!error.empty()) return std::cerr << error << '\n', 1;
    for (int r = 0; r <= cone.rays.last; ++r)
        for (int k = 0; k < 4; ++k)
            std::cout << pc::BIToString(cone.rays.ee[r].comps[k]) << (k < 3 ? " " : "\n");
}
