#include "report/mesh_file.h"

#include "core/failure.h"

#include <gmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pc {

namespace {

using Point = std::array<double, 3>;

// The rows of the left multiplication by the quaternion c: row 0 is c itself
// and the others are orthogonal to it, each as long as c, so the section
// c·x = 1 keeps its shape, only scaled by |c|.
std::array<Vect03BI, 4> QuaternionRows(const Vect03BI& c) {
    const BigInt &a = c[0], &b = c[1], &cc = c[2], &d = c[3];
    return {{{a, b, cc, d}, {-b, a, d, -cc}, {-cc, -d, a, b}, {-d, cc, -b, a}}};
}

BigInt Dot(const Vect03BI& u, const Vect03BI& v) {
    BigInt s;
    for (int k = 0; k < 4; ++k)
        AddMul(s, u[k], v[k]);
    return s;
}

// num/den as the nearest double GMP gives (truncated), without overflow for
// large entries.
double Quotient(const BigInt& num, const BigInt& den) {
    mpq_t q;
    mpq_init(q);
    mpz_set(mpq_numref(q), num.mpz());
    mpz_set(mpq_denref(q), den.mpz());
    mpq_canonicalize(q);
    const double x = mpq_get_d(q);
    mpq_clear(q);
    return x;
}

BigInt Det3(const Vect03BI& a, const Vect03BI& b, const Vect03BI& c, int i, int j, int k) {
    return a[i] * (b[j] * c[k] - b[k] * c[j]) - a[j] * (b[i] * c[k] - b[k] * c[i]) +
           a[k] * (b[i] * c[j] - b[j] * c[i]);
}

// The determinant of the rows a, b, c, d.
BigInt Det4(const Vect03BI& a, const Vect03BI& b, const Vect03BI& c, const Vect03BI& d) {
    return d[0] * -Det3(a, b, c, 1, 2, 3) + d[1] * Det3(a, b, c, 0, 2, 3) -
           d[2] * Det3(a, b, c, 0, 1, 3) + d[3] * Det3(a, b, c, 0, 1, 2);
}

struct Mesh {
    std::vector<Point> vertices;
    std::vector<std::vector<int>> faces; // counter-clockwise seen from outside
};

Mesh BuildMesh(const ConeResult03& r) {
    if (!r.PointedFullDimensional()) throw TPolyError("a mesh needs a pointed cone spanning R^4");
    const auto rows = QuaternionRows(r.cutForm);
    Mesh m;
    const int nRays = LiveCount<4>(r.rays);
    for (int i = 0; i < nRays; ++i) {
        const Vect03BI& ray = r.rays.ee[i].comps;
        const BigInt w = Dot(rows[0], ray);
        if (w.Sign() <= 0) throw TPolyError("the cut form is not positive on every ray");
        m.vertices.push_back({Quotient(Dot(rows[1], ray), w), Quotient(Dot(rows[2], ray), w),
                              Quotient(Dot(rows[3], ray), w)});
    }
    const int nFacets = LiveCount<4>(r.ineqs);
    for (int f = 0; f < nFacets; ++f) {
        const Element03& facet = r.ineqs.ee[f];
        const int n = KerCount<4>(facet);
        if (n < 3) throw TPolyError("facet " + std::to_string(f + 1) + " has fewer than 3 rays");
        std::vector<int> face(facet.ker.begin(), facet.ker.begin() + n);
        for (int v : face)
            if (v < 0 || v >= nRays) throw TPolyError("a facet names a ray the result lacks");
        // The quaternion rows and the division by the positive cut form keep
        // orientations, so the 4x4 determinant of three consecutive rays and
        // the facet's 1-form (on the cone's side of the facet) has the sign of
        // the 3-D orientation of the polygon against the inside: positive is
        // clockwise seen from outside. Three consecutive vertices of a convex
        // polygon are never collinear.
        const int s = Det4(r.rays.ee[face[0]].comps, r.rays.ee[face[1]].comps,
                           r.rays.ee[face[2]].comps, facet.comps)
                          .Sign();
        if (s == 0) throw TPolyError("facet " + std::to_string(f + 1) + " is degenerate");
        if (s > 0) std::reverse(face.begin() + 1, face.end());
        m.faces.push_back(std::move(face));
    }
    return m;
}

void Append(std::string& out, const char* format, double a, double b, double c) {
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, format, a, b, c);
    out.append(buf, static_cast<std::size_t>(n));
}

std::string WriteOff(const Mesh& m) {
    std::string out =
        "OFF\n" + std::to_string(m.vertices.size()) + ' ' + std::to_string(m.faces.size()) + " 0\n";
    for (const Point& p : m.vertices)
        Append(out, "%.17g %.17g %.17g\n", p[0], p[1], p[2]);
    for (const auto& face : m.faces) {
        out += std::to_string(face.size());
        for (int v : face)
            out += ' ' + std::to_string(v);
        out += '\n';
    }
    return out;
}

std::string WriteObj(const Mesh& m) {
    std::string out = "# polycone-cli: the section of the cone by its cut form\n";
    for (const Point& p : m.vertices)
        Append(out, "v %.17g %.17g %.17g\n", p[0], p[1], p[2]);
    for (const auto& face : m.faces) {
        out += 'f';
        for (int v : face)
            out += ' ' + std::to_string(v + 1);
        out += '\n';
    }
    return out;
}

void PutFloat(std::string& out, double x) {
    const float f = static_cast<float>(x);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>((bits >> (8 * k)) & 0xff); // little-endian, as STL wants
}

void PutUint(std::string& out, uint32_t x, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char>((x >> (8 * k)) & 0xff);
}

std::string WriteStl(const Mesh& m) {
    std::vector<std::array<int, 3>> triangles;
    for (const auto& face : m.faces)
        for (std::size_t k = 1; k + 1 < face.size(); ++k)
            triangles.push_back({face[0], face[k], face[k + 1]});
    if (triangles.size() > UINT32_MAX) throw TPolyError("too many triangles for STL");
    std::string out(80, ' ');
    const char* title = "polycone-cli: the section of the cone by its cut form";
    out.replace(0, std::strlen(title), title);
    PutUint(out, static_cast<uint32_t>(triangles.size()), 4);
    out.reserve(out.size() + 50 * triangles.size());
    for (const auto& t : triangles) {
        const Point &a = m.vertices[t[0]], &b = m.vertices[t[1]], &c = m.vertices[t[2]];
        const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Point v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n)
            x = len > 0 ? x / len : 0;
        for (const Point* p : std::array<const Point*, 4>{&n, &a, &b, &c})
            for (double x : *p)
                PutFloat(out, x);
        PutUint(out, 0, 2);
    }
    return out;
}

} // namespace

std::string WriteMesh(const ConeResult03& result, TMeshFormat format) {
    const Mesh m = BuildMesh(result);
    switch (format) {
    case TMeshFormat::Off:
        return WriteOff(m);
    case TMeshFormat::Obj:
        return WriteObj(m);
    case TMeshFormat::Stl:
        break;
    }
    return WriteStl(m);
}

} // namespace pc
