#pragma once
// Small hand-built scenes for the renderer tests: points and facets given as
// cyclic vertex lists, turned into the drawing records the way the polytope
// extraction does (fan triangles from each facet's first vertex, outward unit
// normals, barycentres), with fixed, distinct base colours.

#include "core/drawing.h"
#include "core/utilities.h"
#include "render/render_surface.h"

#include <cmath>
#include <vector>

namespace pc::test {

struct Scene {
    VertDataList vData;
    TriangleList trData;
    FacetRList fData;
};

inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline Scene MakeScene(const std::vector<Vector3>& pts,
                       const std::vector<std::vector<int>>& facets) {
    Scene s;
    Vector3 ctr{};
    for (const auto& p : pts)
        for (int k = 0; k < 3; ++k)
            ctr[k] += p[k] / pts.size();
    for (const auto& p : pts)
        s.vData.vv.push_back({1, p[0], p[1], p[2]});
    s.vData.last = static_cast<int>(pts.size()) - 1;
    for (size_t f = 0; f < facets.size(); ++f) {
        const auto& c = facets[f];
        FacetR r;
        for (int i : c)
            for (int k = 0; k < 3; ++k)
                r.bar[k] += pts[i][k] / c.size();
        const Vector3& a = pts[c[0]];
        Vector3 u, v;
        for (int k = 0; k < 3; ++k) {
            u[k] = pts[c[1]][k] - a[k];
            v[k] = pts[c[2]][k] - a[k];
        }
        Vector3 n = Cross(u, v);
        const double len = Norm3(n);
        double side = 0;
        for (int k = 0; k < 3; ++k)
            side += (ctr[k] - a[k]) * n[k];
        for (int k = 0; k < 3; ++k)
            r.normal[k] = (side > 0 ? -n[k] : n[k]) / len;
        // Distinct colours with channels in 24..123, as the extraction gives.
        r.bclr = static_cast<uint32_t>((24 + 17 * f % 100) | (24 + 31 * f % 100) << 8 |
                                       (24 + 53 * f % 100) << 16);
        s.fData.ff.push_back(r);
        for (size_t j = 2; j < c.size(); ++j)
            s.trData.tt.push_back({static_cast<int32_t>(f), {c[0], c[j - 1], c[j]}});
    }
    s.fData.last = static_cast<int>(facets.size()) - 1;
    s.trData.last = static_cast<int>(s.trData.tt.size()) - 1;
    return s;
}

// The cube [-1, 1]^3: vertex 4x + 2y + z for x, y, z in {0, 1} (0 standing for
// -1); facets -x, +x, -y, +y, -z, +z in this order, two triangles each.
inline Scene Cube() {
    std::vector<Vector3> pts;
    for (int i = 0; i < 8; ++i)
        pts.push_back({i & 4 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 1 ? 1.0 : -1.0});
    std::vector<std::vector<int>> facets;
    const int bit[3] = {4, 2, 1};
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s <= 1; ++s) {
            const int j = (k + 1) % 3, l = (k + 2) % 3, base = s ? bit[k] : 0;
            facets.push_back({base, base + bit[j], base + bit[j] + bit[l], base + bit[l]});
        }
    return MakeScene(pts, facets);
}

inline Scene Tetrahedron() {
    return MakeScene({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                     {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// A renderer that has drawn the scene into a square pane of `size` pixels.
struct Drawn {
    Scene scene;
    Bitmap32 bm;
    TRenderSurface rs;
    Vector3 mi{}, ma{};
    std::string msg;

    Drawn(const Drawn&) = delete; // the renderer points into scene and bm
    explicit Drawn(Scene s, int size = 496, bool cube = false) : scene(std::move(s)) {
        msg = rs.DrawSurfaceFromTriangles(&bm, 0xFF000000u, scene.fData, scene.trData, scene.vData,
                                          {0, 0, size, size}, mi, ma, false, cube);
    }
};

} // namespace pc::test
