#pragma once
// The drawing records of a polytope cut from a pointed cone of R^4. The model
// fills them from the exact result and maps them into drawing coordinates; the
// renderer, the view, picking and the edges graph read them. Vertex i is ray i
// of the cone and facet record f is facet f, by the same indices.

#include "core/types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

struct VertDataList {
    int32_t last = -1;        // index of the last vertex, -1 when none
    std::vector<Vector03> vv; // (w, x, y, z)
};

struct Triangle {
    int32_t facet = 0;            // index of the facet it belongs to, always >= 0
    std::array<int32_t, 3> pts{}; // vertex indices of its corners
};

struct TriangleList {
    int32_t last = -1; // index of the last triangle, -1 when empty
    std::vector<Triangle> tt;
};

struct FacetR {
    Vector3 normal{};  // outward unit normal in drawing coordinates
    Vector3 bar{};     // barycentre of the facet's vertices in drawing coordinates
    uint32_t bclr = 0; // base colour: first channel in bits 0-7, second 8-15, third 16-23
    uint32_t clr = 0;  // shaded colour, written by the renderer before each drawing
};

struct FacetRList {
    int32_t last = -1; // -1 when empty
    std::vector<FacetR> ff;
};

} // namespace pc
