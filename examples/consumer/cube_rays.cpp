// The cone over the cube [-1,1]^3 from its six 1-forms; prints its eight rays.
#include "core/utilities.h"
#include "polycone/compute.h"

#include <iostream>

int main() try {
    const pc::ConeResult03 cone = pc::ComputeCone<4>(
        {{1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}, {1, 0, 0, -1}},
        pc::InputType::Hyperplanes);
    for (const pc::Element03& ray : cone.rays.ee)
        for (int k = 0; k < 4; ++k)
            std::cout << pc::BIToString(ray.comps[k]) << (k < 3 ? " " : "\n");
} catch (const pc::TPolyError& e) {
    std::cerr << e.what() << '\n';
    return 1;
}
