#include "core/utilities.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "dirichlet/hyperbolic.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"

#include "tests/dirichlet/small_matrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace pc;
using namespace pc::testing_matrices;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCatalan = 0.915965594177219015054603514932384110774;
// Humbert's covolume of PSL(2, Z[ω]): 3^(3/2)·ζ(2)·L(2, χ_-3)/(4π²).
constexpr double kEisensteinCovolume = 0.16915693440160894216;

template <int N> MatrixBIN<N> Negated(MatrixBIN<N> m) {
    for (auto& row : m)
        for (auto& x : row)
            x = -x;
    return m;
}

template <int N> std::string Text(const VectBIN<N>& v) {
    std::string s;
    for (int i = 0; i < N; ++i)
        s += (i ? "," : "") + v[i].ToString();
    return s;
}

// The cone of the 1-forms, as the engine computes it in the Hyperplanes mode.
template <int N> ConeResult<N> EngineCone(const std::vector<VectBIN<N>>& forms) {
    PolyhedralCone<N> engine;
    VectArrayBIN<N> ccs(forms.begin(), forms.end());
    EXPECT_EQ(engine.ComputePolyhedralCone(static_cast<int>(ccs.size()) - 1, ccs, true), "");
    return engine.TakeResult(InputType::Hyperplanes);
}

// The only place that knows how the Dirichlet driver is called.
template <int N> ConeResult<N> DirichletCone(const DirichletData<N>& data) {
    DirichletPolyhedron<N> dp;
    dp.link.orbit = true;
    EXPECT_EQ(dp.ComputePolyhedralCone(data, 2), "");
    EXPECT_EQ(dp.Wait(), "");
    return dp.TakeResult();
}

// The data without generator k.
template <int N> DirichletData<N> Without(DirichletData<N> data, int k) {
    data.DirM.erase(data.DirM.begin() + k);
    --data.lastDirM;
    return data;
}

template <int N> void Conjugate(DirichletData<N>& data, const MatrixBIN<N>& c) {
    data.ConjMap = c;
    ASSERT_TRUE(AdjointBI<N>(c, data.Adjoint, data.det));
    data.withExtConj = true;
}

// The data's generators become C·g·C^-1 (integral for the C below), which C
// conjugates back to the given g: the same elements act on the base point.
template <int N> void ConjugateBack(DirichletData<N>& data, const MatrixBIN<N>& c) {
    MatrixBIN<N> adj, t;
    BigInt det;
    AdjointBI<N>(c, adj, det);
    for (auto& g : data.DirM) {
        MatMulBI<N>(t, c, g);
        MatMulBI<N>(g, t, adj);
        for (auto& row : g)
            for (auto& x : row)
                DivExact(x, x, det);
    }
    Conjugate<N>(data, c);
}

// I + E01, unimodular.
template <int N> MatrixBIN<N> Shear() {
    MatrixBIN<N> c = Identity<N>();
    c[0][1] = 1;
    return c;
}

// ---- the groups --------------------------------------------------------------

// Bianchi groups PSL(2, O) for O = Z[θ], θ² = p + q·θ: on the Hermitian
// matrices X = [[a, z], [z̄, d]], z = x + y·θ, as (a, x, y, d), by
// X -> g·X·g*; the form is 2·det X = 2ad - 2(x² + qxy - py²).
struct Quadratic {
    long p, q;
};
struct Integer { // x + y·θ
    long x = 0, y = 0;
};

MatrixBIN<4> HermitianAction(Quadratic o, std::array<std::array<Integer, 2>, 2> g) {
    auto mul = [&](Integer a, Integer b) {
        return Integer{a.x * b.x + o.p * a.y * b.y, a.x * b.y + a.y * b.x + o.q * a.y * b.y};
    };
    auto conj = [&](Integer a) { return Integer{a.x + o.q * a.y, -a.y}; }; // θ̄ = q - θ
    const Integer zero, one{1, 0}, theta{0, 1};
    const std::array<std::array<std::array<Integer, 2>, 2>, 4> basis{{
        {{{one, zero}, {zero, zero}}},
        {{{zero, one}, {one, zero}}},
        {{{zero, theta}, {conj(theta), zero}}},
        {{{zero, zero}, {zero, one}}},
    }};
    MatrixBIN<4> m;
    for (int col = 0; col < 4; ++col) {
        std::array<std::array<Integer, 2>, 2> y{};
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 2; ++k)
                    for (int l = 0; l < 2; ++l) {
                        const Integer t = mul(mul(g[r][k], basis[col][k][l]), conj(g[s][l]));
                        y[r][s] = {y[r][s].x + t.x, y[r][s].y + t.y};
                    }
        m[0][col] = y[0][0].x;
        m[1][col] = y[0][1].x;
        m[2][col] = y[0][1].y;
        m[3][col] = y[1][1].x;
    }
    return m;
}

// The generators [[1, 1], [0, 1]], [[1, θ], [0, 1]], [[0, -1], [1, 0]] and
// diag(u, u^-1) for a unit u: their positive words reach the whole group.
DirichletData<4> Bianchi(Quadratic o, Integer u, Integer uInverse, int wLen) {
    const Integer zero, one{1, 0}, theta{0, 1};
    return Data<4>({HermitianAction(o, {{{one, one}, {zero, one}}}),
                    HermitianAction(o, {{{one, theta}, {zero, one}}}),
                    HermitianAction(o, {{{zero, {-1, 0}}, {one, zero}}}),
                    HermitianAction(o, {{{u, zero}, {zero, uInverse}}})},
                   wLen, V<4>({35, 2, 4, 20}),
                   M<4>({{0, 0, 0, 1}, {0, -2, -o.q, 0}, {0, -o.q, 2 * o.p, 0}, {1, 0, 0, 0}}));
}

// PSL(2, Z[i]): u = i.
DirichletData<4> Picard(int wLen) {
    return Bianchi({-1, 0}, {0, 1}, {0, -1}, wLen);
}

// PSL(2, Z[ω]), ω² = -1 - ω: u = ω, u^-1 = ω² = -1 - ω.
DirichletData<4> Eisenstein(int wLen) {
    return Bianchi({-1, -1}, {0, 1}, {-1, -1}, wLen);
}

// PSL(2, Z) on binary quadratic forms (a, b, c) by substitution; the form is
// the discriminant b² - 4ac. S, T and T^-1.
DirichletData<3> Modular(int wLen) {
    return Data<3>({M<3>({{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}),
                    M<3>({{1, 0, 0}, {2, 1, 0}, {1, 1, 1}}),
                    M<3>({{1, 0, 0}, {-2, 1, 0}, {1, -1, 1}})},
                   wLen, V<3>({10, -2, 17}), M<3>({{0, 0, -2}, {0, 1, 0}, {-2, 0, 0}}));
}

// The reflections of the chamber of O(3,1; Z), the Coxeter simplex [3,4,4]
// (one ideal vertex), and of O(2,1; Z), the triangle (2,4,∞).
DirichletData<4> Reflections4(int wLen) {
    return Data<4>({M<4>({{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}),
                    M<4>({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}),
                    Diag<4>({1, 1, 1, -1}),
                    M<4>({{2, -1, -1, -1}, {1, 0, -1, -1}, {1, -1, 0, -1}, {1, -1, -1, 0}})},
                   wLen, V<4>({1000000000003, 300000000007, 200000000003, 100000000001}),
                   Diag<4>({-1, 1, 1, 1}));
}

// The reflection in the root r for Q = diag(-k, 1, ...): x - 2·B(x, r)/B(r, r)·r,
// integral for the roots below.
template <int N> MatrixBIN<N> Reflection(long k, std::array<long, N> r) {
    long norm = -k * r[0] * r[0];
    for (int i = 1; i < N; ++i)
        norm += r[i] * r[i];
    MatrixBIN<N> m;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            m[i][j] = (i == j ? 1 : 0) - 2 * r[i] * (j == 0 ? -k : 1) * r[j] / norm;
    return m;
}

// Compact chambers of reflection groups over anisotropic forms: for Q =
// diag(-7,1,1,1) a triangular prism (walls e1-e2, e2-e3, e3, (1,3,0,0),
// (1,2,2,1)); for Q = diag(-3,1,1) the triangle (3,4,4) of area π/6.
DirichletData<4> CompactReflections4(int wLen) {
    std::vector<MatrixBIN<4>> gens;
    for (const std::array<long, 4>& r : std::vector<std::array<long, 4>>{
             {0, 1, -1, 0}, {0, 0, 1, -1}, {0, 0, 0, 1}, {1, 3, 0, 0}, {1, 2, 2, 1}})
        gens.push_back(Reflection<4>(7, r));
    return Data<4>(gens, wLen, V<4>({100, 7, 3, 1}), Diag<4>({-7, 1, 1, 1}));
}

DirichletData<3> CompactReflections3(int wLen) {
    std::vector<MatrixBIN<3>> gens;
    for (const std::array<long, 3>& r :
         std::vector<std::array<long, 3>>{{0, 0, 1}, {0, 1, -1}, {1, 2, 1}})
        gens.push_back(Reflection<3>(3, r));
    return Data<3>(gens, wLen, V<3>({100, 20, 7}), Diag<3>({-3, 1, 1}));
}

DirichletData<3> Reflections3(int wLen) {
    return Data<3>({M<3>({{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}), Diag<3>({1, 1, -1}),
                    M<3>({{3, -2, -2}, {2, -1, -2}, {2, -2, -1}})},
                   wLen, V<3>({7, 2, 1}), Diag<3>({-1, 1, 1}));
}

// ---- a second measure: quadrature in the Klein model ------------------------------

// Gauss–Legendre nodes and weights on [0, 1].
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
    x.assign(n, 0);
    w.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        double z = std::cos(kPi * (i + 0.75) / (n + 0.5)), dp = 0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1);
            const double dz = p1 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-17) break;
        }
        x[i] = 0.5 * (1 - z);
        w[i] = 1 / ((1 - z * z) * dp * dp);
    }
}

// The volume (R^4) or area (R^3) of a compact polytope for Q = diag(-k, 1,
// ...) (k = time²), by quadrature of the Klein model's volume element (1 - |x|²)^-(n+1)/2
// in dimension n = N - 1: the polytope is fanned from the mean of its vertices
// into simplices, each integrated by a collapsed tensor Gauss rule.
template <int N> double KleinQuadrature(const ConeResult<N>& r, int order, double time = 1) {
    constexpr int n = N - 1;
    using P = std::array<double, n>;
    const int nR = LiveCount<N>(r.rays);
    std::vector<P> pts(nR);
    P centre{};
    for (int j = 0; j < nR; ++j) {
        const auto& c = r.rays.ee[j].comps;
        for (int k = 0; k < n; ++k) {
            pts[j][k] = c[k + 1].ToDouble() / (time * c[0].ToDouble());
            centre[k] += pts[j][k] / nR;
        }
    }
    std::vector<double> x, w;
    GaussLegendre(order, x, w);
    auto density = [](const P& p) {
        double s = 0;
        for (double c : p)
            s += c * c;
        return std::pow(1 - s, -0.5 * (n + 1));
    };
    double total = 0;
    for (int f = 0; f <= r.ineqs.last; ++f) {
        const auto& facet = r.ineqs.ee[f];
        std::vector<int> vs(facet.ker.begin(), facet.ker.begin() + facet.last + 1);
        if constexpr (n == 2) {
            const P& a = pts[vs[0]];
            const P& b = pts[vs[1]];
            const double det = std::fabs((a[0] - centre[0]) * (b[1] - centre[1]) -
                                         (a[1] - centre[1]) * (b[0] - centre[0]));
            for (int i = 0; i < order; ++i)
                for (int j = 0; j < order; ++j) {
                    const double u = x[i], v = x[j];
                    P p;
                    for (int k = 0; k < 2; ++k)
                        p[k] = centre[k] + u * (a[k] - centre[k]) + u * v * (b[k] - a[k]);
                    total += w[i] * w[j] * u * det * density(p);
                }
        } else {
            // Order the facet's vertices around their mean, then fan them.
            P m{};
            for (int v : vs)
                for (int k = 0; k < 3; ++k)
                    m[k] += pts[v][k] / vs.size();
            P e1, e2, nrm;
            for (int k = 0; k < 3; ++k)
                e1[k] = pts[vs[0]][k] - m[k];
            const P& q = pts[vs[1]];
            P d{q[0] - m[0], q[1] - m[1], q[2] - m[2]};
            nrm = {e1[1] * d[2] - e1[2] * d[1], e1[2] * d[0] - e1[0] * d[2],
                   e1[0] * d[1] - e1[1] * d[0]};
            e2 = {nrm[1] * e1[2] - nrm[2] * e1[1], nrm[2] * e1[0] - nrm[0] * e1[2],
                  nrm[0] * e1[1] - nrm[1] * e1[0]};
            auto angle = [&](int v) {
                double s = 0, c = 0;
                for (int k = 0; k < 3; ++k) {
                    c += (pts[v][k] - m[k]) * e1[k];
                    s += (pts[v][k] - m[k]) * e2[k];
                }
                return std::atan2(s, c);
            };
            std::sort(vs.begin(), vs.end(), [&](int a, int b) { return angle(a) < angle(b); });
            for (std::size_t t = 1; t + 1 < vs.size(); ++t) {
                const P& a = pts[vs[0]];
                const P& b = pts[vs[t]];
                const P& c = pts[vs[t + 1]];
                P u1, u2, u3;
                for (int k = 0; k < 3; ++k) {
                    u1[k] = a[k] - centre[k];
                    u2[k] = b[k] - a[k];
                    u3[k] = c[k] - b[k];
                }
                const double det = std::fabs(u1[0] * (u2[1] * u3[2] - u2[2] * u3[1]) -
                                             u1[1] * (u2[0] * u3[2] - u2[2] * u3[0]) +
                                             u1[2] * (u2[0] * u3[1] - u2[1] * u3[0]));
                for (int i = 0; i < order; ++i)
                    for (int j = 0; j < order; ++j)
                        for (int l = 0; l < order; ++l) {
                            const double s = x[i], t2 = x[j], v = x[l];
                            P p;
                            for (int k = 0; k < 3; ++k)
                                p[k] = centre[k] + s * u1[k] + s * t2 * u2[k] + s * t2 * v * u3[k];
                            total += w[i] * w[j] * w[l] * s * s * t2 * det * density(p);
                        }
            }
        }
    }
    return total;
}

// ---- closed forms and quadrature on polytopes given by their facets -------------

template <int N> struct PolytopeCase {
    const char* name;
    MatrixBIN<N> q;
    std::vector<VectBIN<N>> facets;
    std::vector<VectBIN<N>> centres; // interior points to measure from
    double volume;                   // < 0: by quadrature only
    int ideal;                       // ideal vertices
};

std::vector<PolytopeCase<4>> Polytopes4() {
    std::vector<PolytopeCase<4>> cases;
    {
        PolytopeCase<4> c{
            "regular ideal tetrahedron", Diag<4>({-3, 1, 1, 1}), {}, {}, 1.0149416064096536250, 4};
        for (long s1 : {1, -1})
            for (long s2 : {1, -1})
                c.facets.push_back(V<4>({1, s1, s2, s1 * s2}));
        c.centres = {V<4>({1, 0, 0, 0}), V<4>({10, -6, -5, 4}), V<4>({100, 1, 2, -3})};
        cases.push_back(c);
    }
    {
        PolytopeCase<4> c{"regular ideal octahedron (right-angled)",
                          Diag<4>({-1, 1, 1, 1}),
                          {},
                          {},
                          3.6638623767088760602,
                          6};
        for (long s1 : {1, -1})
            for (long s2 : {1, -1})
                for (long s3 : {1, -1})
                    c.facets.push_back(V<4>({1, s1, s2, s3}));
        c.centres = {V<4>({1, 0, 0, 0}), V<4>({100, 90, 3, -2}), V<4>({10, 2, -3, 4})};
        cases.push_back(c);
    }
    {
        // Vertices (1, 0, ±1, ±1) and their permutations: the square facets
        // x0 ± xk >= 0 and the triangles 2 x0 ± x1 ± x2 ± x3 >= 0.
        PolytopeCase<4> c{"right-angled ideal cuboctahedron",
                          Diag<4>({-2, 1, 1, 1}),
                          {},
                          {},
                          12.046092040094378,
                          12};
        for (int k = 1; k < 4; ++k)
            for (long s : {1, -1}) {
                VectBIN<4> f = V<4>({1, 0, 0, 0});
                f[k] = s;
                c.facets.push_back(f);
            }
        for (long s1 : {1, -1})
            for (long s2 : {1, -1})
                for (long s3 : {1, -1})
                    c.facets.push_back(V<4>({2, s1, s2, s3}));
        c.centres = {V<4>({1, 0, 0, 0}), V<4>({20, 17, 5, -3})};
        cases.push_back(c);
    }
    {
        PolytopeCase<4> c{"compact cube", Diag<4>({-1, 1, 1, 1}), {}, {}, -1, 0};
        for (int k = 1; k < 4; ++k)
            for (long s : {1, -1}) {
                VectBIN<4> f = V<4>({1, 0, 0, 0});
                f[k] = 2 * s;
                c.facets.push_back(f);
            }
        c.centres = {V<4>({1, 0, 0, 0}), V<4>({10, 4, 4, -4})};
        cases.push_back(c);
    }
    {
        // A compact polytope without symmetry, its centre far from the
        // middle, so that feet of the perpendiculars fall outside facets.
        PolytopeCase<4> c{"compact irregular polytope", Diag<4>({-1, 1, 1, 1}), {}, {}, -1, 0};
        c.facets = {V<4>({4, 10, 1, -1}), V<4>({5, -11, 2, 1}), V<4>({4, 1, 10, 2}),
                    V<4>({3, -1, -9, 1}), V<4>({4, 2, -1, 10}), V<4>({5, 1, 2, -11}),
                    V<4>({3, 4, 4, 4})};
        c.centres = {V<4>({20, 1, 0, 1}), V<4>({20, -5, 3, 3}), V<4>({40, 3, -5, -9}),
                     V<4>({20, -4, -4, -6})};
        cases.push_back(c);
    }
    return cases;
}

std::vector<PolytopeCase<3>> Polytopes3() {
    std::vector<PolytopeCase<3>> cases;
    // Vertices (1, 1, 0), (1, -1, 0), (1, 0, 1); every ideal triangle has area π.
    cases.push_back({"ideal triangle", Diag<3>({-1, 1, 1}), {}, {}, kPi, 3});
    cases.back().facets = {V<3>({0, 0, 1}), V<3>({1, -1, -1}), V<3>({1, 1, -1})};
    cases.back().centres = {V<3>({3, 0, 1}), V<3>({20, 1, 18})};
    cases.push_back({"ideal square", Diag<3>({-1, 1, 1}), {}, {}, 2 * kPi, 4});
    for (long s1 : {1, -1})
        for (long s2 : {1, -1})
            cases.back().facets.push_back(V<3>({1, s1, s2}));
    cases.back().centres = {V<3>({1, 0, 0}), V<3>({10, 9, -1})};
    cases.push_back({"compact irregular polygon", Diag<3>({-1, 1, 1}), {}, {}, -1, 0});
    cases.back().facets = {V<3>({5, 10, 1}), V<3>({6, -11, 2}), V<3>({5, 1, 10}), V<3>({4, -1, -9}),
                           V<3>({3, 4, 4})};
    cases.back().centres = {V<3>({20, 1, 0}), V<3>({20, -5, 3})};
    return cases;
}

template <int N> void CheckPolytope(const PolytopeCase<N>& c) {
    SCOPED_TRACE(c.name);
    const ConeResult<N> r = EngineCone<N>(c.facets);
    ASSERT_TRUE(r.PointedFullDimensional());
    ASSERT_EQ(LiveCount<N>(r.ineqs), static_cast<int>(c.facets.size()));
    double first = 0;
    // Both signs of the form: signature (N-1, 1) and (1, N-1).
    for (const MatrixBIN<N>& q : {c.q, Negated<N>(c.q)}) {
        const std::vector<VertexKind> kinds = VertexKinds<N>(r, q, c.centres[0]);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), VertexKind::Ideal), c.ideal);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), VertexKind::BeyondInfinity), 0);
        for (const VectBIN<N>& centre : c.centres) {
            SCOPED_TRACE(Text<N>(centre));
            const double v = HyperbolicVolume<N>(r, q, centre);
            if (first == 0) first = v;
            if (c.volume > 0) {
                EXPECT_NEAR(v, c.volume, 1e-13 * c.volume);
            }
            EXPECT_NEAR(v, first, 1e-13 * first); // the same from every centre
        }
    }
    if (c.ideal == 0) {
        const double quad = KleinQuadrature<N>(r, N == 4 ? 24 : 40);
        EXPECT_NEAR(first, quad, 1e-12 * quad);
    }
}

TEST(HyperbolicVolume, PolytopesOfR4) {
    for (const auto& c : Polytopes4())
        CheckPolytope<4>(c);
}

TEST(HyperbolicVolume, PolygonsOfR3) {
    for (const auto& c : Polytopes3())
        CheckPolytope<3>(c);
}

// Many small facets, adjacent ones nearly coplanar: the hull of 5,002 points
// near the sphere of Klein radius 1/2. Their edges' lines are poorly given by
// the facets' normals; the volume must not depend on the centre.
TEST(HyperbolicVolume, ManySmallFacets) {
    std::mt19937_64 rng(12345);
    std::normal_distribution<double> g;
    VectArrayBIN<4> rays(5002);
    for (auto& r : rays) {
        const double x = g(rng), y = g(rng), z = g(rng);
        const double len = std::sqrt(x * x + y * y + z * z);
        r = V<4>({2000000, std::lround(1e6 * x / len), std::lround(1e6 * y / len),
                  std::lround(1e6 * z / len)});
    }
    PolyhedralCone<4> engine;
    ASSERT_EQ(engine.ComputePolyhedralCone(static_cast<int>(rays.size()) - 1, rays, false), "");
    const ConeResult<4> r = engine.TakeResult(InputType::Parametric);
    ASSERT_EQ(LiveCount<4>(r.ineqs), 10000);
    const MatrixBIN<4> q = Diag<4>({-1, 1, 1, 1});
    const double first = HyperbolicVolume<4>(r, q, V<4>({1, 0, 0, 0}));
    // Inside the ball of radius atanh(1/2) and a little below its volume.
    EXPECT_LT(first, kPi * (std::sinh(2 * std::atanh(0.5)) - 2 * std::atanh(0.5)));
    EXPECT_GT(first, 0.99 * kPi * (std::sinh(2 * std::atanh(0.5)) - 2 * std::atanh(0.5)));
    for (const VectBIN<4>& centre : {V<4>({10, 1, 2, -1}), V<4>({100, -30, 20, -25})})
        EXPECT_NEAR(HyperbolicVolume<4>(r, q, centre), first, 2e-12 * first) << Text<4>(centre);
    EXPECT_NEAR(HyperbolicVolume<4>(r, Negated<4>(Diag<4>({-7, 7, 7, 7})), V<4>({1, 0, 0, 0})),
                first, 2e-12 * first);
}

// ---- the vertex kinds and the signs of the form ----------------------------------

TEST(HyperbolicKinds, RaysAreClassifiedOnTheBasePointsSide) {
    ConeResult<3> r;
    const std::vector<VectBIN<3>> rays = {V<3>({2, 1, 0}), V<3>({1, 1, 0}), V<3>({1, 2, 0}),
                                          V<3>({-2, 1, 0}), V<3>({-1, 0, 1})};
    r.rays.ee.resize(rays.size());
    for (std::size_t j = 0; j < rays.size(); ++j)
        r.rays.ee[j].comps = rays[j];
    r.rays.last = static_cast<int>(rays.size()) - 1;
    const std::vector<VertexKind> expected = {
        VertexKind::Finite, VertexKind::Ideal, VertexKind::BeyondInfinity,
        VertexKind::BeyondInfinity, VertexKind::BeyondInfinity};
    for (const MatrixBIN<3>& q : {Diag<3>({-1, 1, 1}), Diag<3>({1, -1, -1})})
        EXPECT_EQ(VertexKinds<3>(r, q, V<3>({1, 0, 0})), expected);
}

TEST(HyperbolicData, ExactSignature) {
    EXPECT_EQ(LorentzSign<4>(Diag<4>({-1, 1, 1, 1})), 1);
    EXPECT_EQ(LorentzSign<4>(Diag<4>({1, -1, -1, -1})), -1);
    EXPECT_EQ(LorentzSign<3>(Diag<3>({1, 1, -1})), 1);
    EXPECT_EQ(LorentzSign<3>(Diag<3>({-1, 1, -1})), -1);
    // Zero diagonal: the hyperbolic planes need the pivot of a sum.
    EXPECT_EQ(LorentzSign<4>(M<4>({{0, 0, 0, 1}, {0, -2, 0, 0}, {0, 0, -2, 0}, {1, 0, 0, 0}})), -1);
    EXPECT_EQ(LorentzSign<4>(M<4>({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}})), 0);
    EXPECT_EQ(LorentzSign<3>(M<3>({{0, 0, -2}, {0, 1, 0}, {-2, 0, 0}})), 1);
    EXPECT_EQ(LorentzSign<4>(Diag<4>({-1, 1, 1, 0})), 0);
    EXPECT_EQ(LorentzSign<4>(Diag<4>({1, 1, 1, 1})), 0);
    // Leading minors 1, 0, ...: degenerate-looking but non-degenerate.
    EXPECT_EQ(LorentzSign<3>(M<3>({{1, 1, 0}, {1, 1, 1}, {0, 1, 0}})), 1);
    // Rank 2 with a zero first minor.
    EXPECT_EQ(LorentzSign<3>(M<3>({{0, 1, 0}, {1, 0, 0}, {0, 0, 0}})), 0);
    EXPECT_EQ(LorentzSign<3>(M<3>({{-1, 1, 0}, {0, 1, 0}, {0, 0, 1}})), 0); // not symmetric
}

// Data that are not hyperbolic leave everything as it is.
TEST(HyperbolicData, NotHyperbolic) {
    struct Case {
        const char* name;
        DirichletData<4> data;
        const char* why;
    };
    std::vector<Case> cases;
    auto modified = [](auto edit) {
        DirichletData<4> d = Reflections4(1);
        edit(d);
        return d;
    };
    cases.push_back({"positive definite form", modified([](auto& d) {
                         d.QForm = Diag<4>({1, 1, 1, 1});
                     }),
                     "the form is not Lorentzian"});
    cases.push_back({"signature (2,2)", modified([](auto& d) {
                         d.QForm = Diag<4>({-1, -1, 1, 1});
                     }),
                     "the form is not Lorentzian"});
    cases.push_back({"degenerate form", modified([](auto& d) {
                         d.QForm = Diag<4>({-1, 1, 1, 0});
                     }),
                     "the form is degenerate"});
    cases.push_back({"generator not an isometry", modified([](auto& d) {
                         d.DirM[2] = Diag<4>({1, 1, 1, 2});
                     }),
                     "generator 3 does not preserve the form"});
    cases.push_back({"base point spacelike", modified([](auto& d) {
                         d.QPoint = V<4>({1, 1, 1, 0});
                     }),
                     "the base point is not timelike"});
    cases.push_back({"base point at infinity", modified([](auto& d) {
                         d.QPoint = V<4>({1, 1, 0, 0});
                     }),
                     "the base point is not timelike"});
    cases.push_back({"conjugated generator not an isometry", modified([](auto& d) {
                         Conjugate<4>(d, Diag<4>({1, 1, 1, 2}));
                     }),
                     "generator 2 does not preserve the form"});
    const ConeResult<4> cone = EngineCone<4>({V<4>({1, 0, 0, 0})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const THyperbolicDomain<4> h = AnalyseHyperbolic<4>(cone, c.data);
        EXPECT_FALSE(h.hyperbolic);
        EXPECT_EQ(h.notHyperbolic, c.why);
        EXPECT_TRUE(h.kinds.empty());
        EXPECT_TRUE(h.pairing.empty());
    }
}

// ---- Dirichlet domains of groups ----------------------------------------------

template <int N> struct GroupCase {
    const char* name;
    DirichletData<N> data;
    int facets;
    int rays;
    int ideal;
    double volume; // 0: infinite, < 0: finite, no closed form
    int selfPaired;
    int unpaired;
};

// Every word of the data's length in the order of length, then letters: the
// first whose bisector is each facet. Independent of the unit's walk.
template <int N>
std::vector<std::vector<int>> FirstWords(const ConeResult<N>& r, const DirichletData<N>& d) {
    const int nF = LiveCount<N>(r.ineqs);
    std::vector<std::vector<int>> first(nF);
    const int n = d.lastDirM + 1;
    for (int len = 1; len <= d.DirWLength; ++len) {
        std::vector<int> word(len, 0);
        while (true) {
            MatrixBIN<N> w = d.withExtConj ? d.ConjMap : Identity<N>(), t;
            for (int letter : word) {
                MatMulBI<N>(t, d.DirM[letter], w);
                w = t;
            }
            bool integral = true;
            if (d.withExtConj) {
                MatMulBI<N>(t, d.Adjoint, w);
                for (auto& row : t)
                    for (auto& x : row) {
                        integral = integral && Divisible(x, d.det);
                        if (integral) DivExact(x, x, d.det);
                    }
                w = t;
            }
            VectBIN<N> img, diff, a;
            MatVectBI<N>(w, d.QPoint, img);
            for (int s = 0; s < N; ++s)
                diff[s] = d.QPoint[s] - img[s];
            MatVectBI<N>(d.QForm, diff, a);
            if (integral && NormalizeVectBI<N>(a)) {
                BigInt side;
                ScalarProdBI<N>(a, d.QPoint, side);
                if (side.Sign() < 0)
                    for (auto& x : a)
                        x = -x;
                for (int f = 0; f < nF; ++f)
                    if (first[f].empty() && r.ineqs.ee[f].comps == a) first[f] = word;
            }
            int k = len - 1;
            while (k >= 0 && word[k] == n - 1)
                word[k--] = 0;
            if (k < 0) break;
            ++word[k];
        }
    }
    return first;
}

template <int N> void CheckGroup(const GroupCase<N>& c) {
    SCOPED_TRACE(c.name);
    const ConeResult<N> r = DirichletCone<N>(c.data);
    const THyperbolicDomain<N> h = AnalyseHyperbolic<N>(r, c.data);
    ASSERT_TRUE(h.hyperbolic) << h.notHyperbolic;
    EXPECT_EQ(LiveCount<N>(r.ineqs), c.facets);
    EXPECT_EQ(LiveCount<N>(r.rays), c.rays);
    EXPECT_EQ(std::count(h.kinds.begin(), h.kinds.end(), VertexKind::Ideal), c.ideal);
    EXPECT_EQ(h.finiteVolume, c.volume != 0);
    if (c.volume > 0) {
        EXPECT_NEAR(h.volume, c.volume, 1e-12 * c.volume);
    }
    EXPECT_EQ(h.unpaired, c.unpaired);

    ASSERT_EQ(static_cast<int>(h.pairing.size()), c.facets);
    const std::vector<std::vector<int>> first = FirstWords<N>(r, c.data);
    int self = 0;
    for (int f = 0; f < c.facets; ++f) {
        SCOPED_TRACE(f);
        const TFacetPairing<N>& p = h.pairing[f];
        EXPECT_EQ(p.word, first[f]);
        if (p.partner < 0) continue;
        self += p.partner == f;
        EXPECT_EQ(h.pairing[p.partner].partner, f);
        // The element maps the partner's facet onto this one, the domain's
        // side of the partner to the far side of this facet: a_F·h is a
        // negative multiple of a_partner.
        VectBIN<N> pulled;
        const VectBIN<N>& a = r.ineqs.ee[f].comps;
        for (int s = 0; s < N; ++s) {
            BigInt x = 0;
            for (int k = 0; k < N; ++k)
                AddMul(x, a[k], p.element[k][s]);
            pulled[s] = -x;
        }
        NormalizeVectBI<N>(pulled);
        EXPECT_EQ(Text<N>(pulled), Text<N>(r.ineqs.ee[p.partner].comps));
    }
    EXPECT_EQ(self, c.selfPaired);
}

TEST(HyperbolicGroups, R4) {
    std::vector<GroupCase<4>> cases;
    cases.push_back({"Picard group", Picard(5), 12, 13, 1, kCatalan / 3, 6, 0});
    cases.push_back({"Picard group, short words", Picard(2), 9, 13, 1, -1, 5, 4});
    cases.push_back({"Eisenstein group", Eisenstein(4), 5, 5, 1, kEisensteinCovolume, 1, 0});
    cases.push_back({"Picard group without S", Without(Picard(3), 2), 6, 6, 0, 0, 4, 0});
    {
        GroupCase<4> c{"Picard group conjugated", Picard(5), 12, 13, 1, kCatalan / 3, 6, 0};
        ConjugateBack<4>(c.data, Shear<4>());
        cases.push_back(c);
    }
    cases.push_back({"reflections of [3,4,4]", Reflections4(2), 4, 4, 1, kCatalan / 12, 4, 0});
    {
        // No closed form: the quadrature of the Klein model measures it (the
        // vertices near the sphere at infinity want a high order).
        GroupCase<4> c{"reflections of a compact prism", CompactReflections4(4), 5, 6, 0, 0, 5, 0};
        c.volume = KleinQuadrature<4>(DirichletCone<4>(c.data), 64, std::sqrt(7.0));
        cases.push_back(c);
    }
    for (const auto& c : cases)
        CheckGroup<4>(c);
}

TEST(HyperbolicGroups, R3) {
    std::vector<GroupCase<3>> cases;
    cases.push_back({"modular group", Modular(6), 5, 5, 1, kPi / 3, 1, 0});
    cases.push_back({"modular group, one letter", Modular(1), 3, 3, 1, -1, 1, 0});
    cases.push_back({"modular group without S", Without(Modular(3), 0), 2, 2, 0, 0, 0, 0});
    cases.push_back({"modular group without T^-1", Without(Modular(1), 2), 2, 2, 0, 0, 1, 1});
    cases.push_back({"reflections of (2,4,∞)", Reflections3(2), 3, 3, 1, kPi / 4, 3, 0});
    cases.push_back(
        {"reflections of (3,4,4), compact", CompactReflections3(6), 3, 3, 0, kPi / 6, 3, 0});
    {
        GroupCase<3> c{"modular group conjugated", Modular(6), 5, 5, 1, kPi / 3, 1, 0};
        ConjugateBack<3>(c.data, Shear<3>());
        cases.push_back(c);
    }
    {
        // det C = 4: C·g·C^-1 is integral for S, T and T^-1 alike.
        GroupCase<3> c{
            "modular group conjugated by diag(2,1,2)", Modular(6), 5, 5, 1, kPi / 3, 1, 0};
        ConjugateBack<3>(c.data, Diag<3>({2, 1, 2}));
        cases.push_back(c);
    }
    for (const auto& c : cases)
        CheckGroup<3>(c);
}

} // namespace
