#include "dirichlet/hyperbolic.h"

#include "core/failure.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_orbit.h"

#include <dlfcn.h>
#include <gsl/gsl_sf_clausen.h>

#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pc {

namespace {

using LD = long double;

template <int N> BigInt Form(const MatrixBIN<N>& q, const VectBIN<N>& x, const VectBIN<N>& y) {
    VectBIN<N> qy;
    MatVectBI<N>(q, y, qy);
    BigInt r;
    ScalarProdBI<N>(x, qy, r);
    return r;
}

template <int N> MatrixBIN<N> Transposed(const MatrixBIN<N>& m) {
    MatrixBIN<N> t;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            t[i][j] = m[j][i];
    return t;
}

template <int N> MatrixBIN<N> IdentityBI() {
    MatrixBIN<N> m;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            m[i][j] = i == j ? 1 : 0;
    return m;
}

template <int N> bool Symmetric(const MatrixBIN<N>& q) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < i; ++j)
            if (q[i][j] != q[j][i]) return false;
    return true;
}

// A Q-orthogonal basis f of R^N, integral, with d[i] = Q(f_i, f_i) != 0;
// complete is false when Q is degenerate. Exact Gram–Schmidt on integer
// vectors: signs of d are the signature (Sylvester), and no pivot is ever
// zero, since an isotropic rest is replaced by a sum of two of its vectors.
template <int N> struct OrthogonalBasis {
    std::array<VectBIN<N>, N> f;
    std::array<BigInt, N> d;
    bool complete = false;
};

template <int N> OrthogonalBasis<N> Orthogonalise(const MatrixBIN<N>& q) {
    OrthogonalBasis<N> out;
    std::vector<VectBIN<N>> rest;
    for (int i = 0; i < N; ++i) {
        VectBIN<N> e;
        for (int j = 0; j < N; ++j)
            e[j] = i == j ? 1 : 0;
        rest.push_back(e);
    }
    for (int k = 0; k < N; ++k) {
        int pick = -1;
        for (int i = 0; i < static_cast<int>(rest.size()) && pick < 0; ++i)
            if (!Form<N>(q, rest[i], rest[i]).IsZero()) pick = i;
        for (int i = 0; i < static_cast<int>(rest.size()) && pick < 0; ++i)
            for (int j = i + 1; j < static_cast<int>(rest.size()) && pick < 0; ++j)
                if (!Form<N>(q, rest[i], rest[j]).IsZero()) {
                    for (int s = 0; s < N; ++s)
                        rest[i][s] += rest[j][s]; // Q(u, u) = 2·Q(w, w') != 0
                    pick = i;
                }
        if (pick < 0) return out; // what is left lies in the radical of Q
        const VectBIN<N> u = rest[pick];
        rest.erase(rest.begin() + pick);
        const BigInt d = Form<N>(q, u, u);
        for (VectBIN<N>& w : rest) {
            const BigInt c = Form<N>(q, w, u);
            if (c.IsZero()) continue;
            for (int s = 0; s < N; ++s) {
                BigInt x;
                Mul(x, d, w[s]);
                SubMul(x, c, u[s]);
                w[s] = std::move(x);
            }
            NormalizeVectBI<N>(w);
        }
        out.f[k] = u;
        out.d[k] = d;
    }
    out.complete = true;
    return out;
}

template <int N> int SignOf(const OrthogonalBasis<N>& b) {
    int positive = 0, negative = 0;
    for (const BigInt& d : b.d)
        (d.Sign() > 0 ? positive : negative)++;
    if (negative == 1) return 1;
    if (positive == 1) return -1;
    return 0;
}

// The 1-form Q·v, primitive, signed so that q0 lies on its side, as the
// driver makes the bisector of q0 and w·q0 from v = q0 - w·q0; false when
// zero.
template <int N>
bool SideForm(const MatrixBIN<N>& q, const VectBIN<N>& q0, const VectBIN<N>& v, VectBIN<N>& a) {
    MatVectBI<N>(q, v, a);
    if (!NormalizeVectBI<N>(a)) return false;
    BigInt side;
    ScalarProdBI<N>(a, q0, side);
    if (side.Sign() < 0)
        for (BigInt& c : a)
            c = -c;
    return true;
}

// Nearest long double, from the leading 64 bits: the frame below rounds each
// coordinate once, after exact integer arithmetic.
LD ToLD(const BigInt& x) {
    if (x.IsSmall()) return static_cast<LD>(x.Small());
    const auto z = x.mpz();
    const std::size_t bits = mpz_sizeinbase(z, 2);
    if (bits <= 63) return static_cast<LD>(mpz_get_si(z));
    mpz_t top;
    mpz_init(top);
    mpz_tdiv_q_2exp(top, z, bits - 64);
    const LD r = std::ldexp(static_cast<LD>(mpz_getlimbn(top, 0)), static_cast<int>(bits - 64));
    mpz_clear(top);
    return mpz_sgn(z) < 0 ? -r : r;
}

// Coordinates in which B is diag(η): z_i = Q(x, f_i)/sqrt|d_i|, from the exact
// Q-orthogonal basis; a 1-form a becomes the vector n with B(n, z) = a(x).
template <int N> struct FloatFrame {
    using V = std::array<LD, N>;
    std::array<VectBIN<N>, N> f, qf;
    std::array<LD, N> inv{}, eta{};
    int sigma = 0;

    FloatFrame(const MatrixBIN<N>& q, const OrthogonalBasis<N>& b, int sigma0) : sigma(sigma0) {
        for (int i = 0; i < N; ++i) {
            f[i] = b.f[i];
            MatVectBI<N>(q, b.f[i], qf[i]);
            inv[i] = 1.0L / std::sqrt(std::fabs(ToLD(b.d[i])));
            eta[i] = sigma * b.d[i].Sign();
        }
    }
    V Point(const VectBIN<N>& x) const {
        V z;
        BigInt s;
        for (int i = 0; i < N; ++i) {
            ScalarProdBI<N>(x, qf[i], s);
            z[i] = ToLD(s) * inv[i];
        }
        return z;
    }
    V Normal(const VectBIN<N>& a) const {
        V n;
        BigInt s;
        for (int i = 0; i < N; ++i) {
            ScalarProdBI<N>(a, f[i], s);
            n[i] = sigma * ToLD(s) * inv[i];
        }
        return n;
    }
    LD Dot(const V& a, const V& b) const {
        LD s = 0;
        for (int i = 0; i < N; ++i)
            s += eta[i] * a[i] * b[i];
        return s;
    }
    // x + c·y
    static V Plus(const V& x, LD c, const V& y) {
        V r;
        for (int i = 0; i < N; ++i)
            r[i] = x[i] + c * y[i];
        return r;
    }
    static V Scaled(const V& x, LD c) {
        V r;
        for (int i = 0; i < N; ++i)
            r[i] = c * x[i];
        return r;
    }
    V UnitTimelike(const V& x) const { return Scaled(x, 1.0L / std::sqrt(-Dot(x, x))); }
    V UnitSpacelike(const V& x) const { return Scaled(x, 1.0L / std::sqrt(Dot(x, x))); }
    // The direction of x seen from the unit timelike p: x's part orthogonal to p.
    V Towards(const V& p, const V& x) const { return Plus(x, Dot(x, p), p); }
    // The angle between spacelike x and y; the sine from the part of y
    // orthogonal to x, so that small and straight angles keep their digits.
    LD Angle(const V& x, const V& y) const {
        const LD c = Dot(x, y);
        const LD xx = Dot(x, x);
        const V yp = Plus(y, -c / xx, x);
        const LD ss = Dot(yp, yp);
        return std::atan2(std::sqrt((ss > 0 ? ss : 0) * xx), c);
    }
};

// GSL is opened at the first volume rather than linked: its two libraries
// would cost every run of every program some thirty page faults at start-up
// (about a millisecond here), and only hyperbolic Dirichlet domains need it.
// libgsl leaves its CBLAS to the program, so that one comes first, for all.
double Clausen(double x) {
    using Function = decltype(&gsl_sf_clausen);
    static const auto opened = []() -> std::pair<Function, std::string> {
        if (!dlopen(POLYCONE_GSLCBLAS_SONAME, RTLD_NOW | RTLD_GLOBAL)) return {nullptr, dlerror()};
        void* gsl = dlopen(POLYCONE_GSL_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!gsl) return {nullptr, dlerror()};
        void* f = dlsym(gsl, "gsl_sf_clausen");
        if (!f) return {nullptr, dlerror()};
        return {reinterpret_cast<Function>(f), ""};
    }();
    if (!opened.first) throw TPolyError("The volume needs GSL: " + opened.second);
    return opened.first(x);
}

LD Lobachevsky(LD x) {
    return 0.5L * Clausen(static_cast<double>(2 * x));
}

// The orthoscheme whose Coxeter diagram is the chain of angles a1, a2, a3
// (the others right), one or both ends possibly ideal.
LD OrthoschemeVolume(LD a1, LD a2, LD a3) {
    const LD halfPi = std::numbers::pi_v<LD> / 2;
    const LD s1 = std::sin(a1), s3 = std::sin(a3), c2 = std::cos(a2);
    LD rad = c2 * c2 - s1 * s1 * s3 * s3;
    if (rad < 0) rad = 0;
    const LD delta = std::atan2(std::sqrt(rad), std::cos(a1) * std::cos(a3));
    return 0.25L * (Lobachevsky(a1 + delta) - Lobachevsky(a1 - delta) + Lobachevsky(a3 + delta) -
                    Lobachevsky(a3 - delta) - Lobachevsky(halfPi - a2 + delta) +
                    Lobachevsky(halfPi - a2 - delta) + 2 * Lobachevsky(halfPi - delta));
}

struct Edge {
    int other; // the facet on the other side of the edge
    int v1, v2;
};

// The edges of every facet of a polytope of R^4's cone: two facets that share
// two rays share the edge between them.
template <int N> std::vector<std::vector<Edge>> FacetEdges(const ConeResult<N>& r) {
    const int nF = LiveCount<N>(r.ineqs);
    std::vector<std::vector<Edge>> edges(nF);
    std::vector<int> first(nF, -1), stamp(nF, -1);
    for (int f = 0; f < nF; ++f) {
        const ElementN<N>& facet = r.ineqs.ee[f];
        for (int k = 0; k < KerCount<N>(facet); ++k) {
            const int v = facet.ker[k];
            const ElementN<N>& ray = r.rays.ee[v];
            for (int m = 0; m < KerCount<N>(ray); ++m) {
                const int g = ray.ker[m];
                if (g == f) continue;
                if (stamp[g] != f) {
                    stamp[g] = f;
                    first[g] = v;
                } else if (first[g] >= 0) {
                    edges[f].push_back({g, first[g], v});
                    first[g] = -1;
                }
            }
        }
    }
    return edges;
}

} // namespace

template <int N> int LorentzSign(const MatrixBIN<N>& q) {
    if (!Symmetric<N>(q)) return 0;
    const OrthogonalBasis<N> b = Orthogonalise<N>(q);
    return b.complete ? SignOf<N>(b) : 0;
}

template <int N> std::string HyperbolicRefusal(const DirichletData<N>& data) {
    const MatrixBIN<N>& q = data.QForm;
    if (!Symmetric<N>(q)) return "the form is not symmetric";
    const OrthogonalBasis<N> b = Orthogonalise<N>(q);
    if (!b.complete) return "the form is degenerate";
    const int sigma = SignOf<N>(b);
    if (sigma == 0) return "the form is not Lorentzian";
    if (data.lastDirM < 0) return "there is no generator";
    // With C, the element C^-1·g·C = adj(C)·g·C / det(C) preserves Q when
    // (adj(C)·g·C)ᵀ·Q·(adj(C)·g·C) = det(C)²·Q.
    MatrixBIN<N> target = q;
    if (data.withExtConj) {
        BigInt d2;
        Mul(d2, data.det, data.det);
        for (auto& row : target)
            for (BigInt& x : row)
                x *= d2;
    }
    MatrixBIN<N> h, t1, t2;
    for (int k = 0; k <= data.lastDirM; ++k) {
        if (data.withExtConj) {
            MatMulBI<N>(t1, data.DirM[k], data.ConjMap);
            MatMulBI<N>(h, data.Adjoint, t1);
        } else {
            h = data.DirM[k];
        }
        MatMulBI<N>(t1, q, h);
        MatMulBI<N>(t2, Transposed<N>(h), t1);
        if (t2 != target)
            return "generator " + std::to_string(k + 1) + " does not preserve the form";
    }
    if (sigma * Form<N>(q, data.QPoint, data.QPoint).Sign() >= 0)
        return "the base point is not timelike";
    return "";
}

template <int N>
std::vector<VertexKind> VertexKinds(const ConeResult<N>& result, const MatrixBIN<N>& q,
                                    const VectBIN<N>& q0) {
    const int sigma = LorentzSign<N>(q);
    const int n = LiveCount<N>(result.rays);
    std::vector<VertexKind> kinds(n, VertexKind::BeyondInfinity);
    if (sigma == 0) return kinds;
    for (int j = 0; j < n; ++j) {
        const VectBIN<N>& r = result.rays.ee[j].comps;
        const int energy = sigma * Form<N>(q, r, r).Sign();
        const bool future = sigma * Form<N>(q, r, q0).Sign() < 0;
        if (future && energy < 0)
            kinds[j] = VertexKind::Finite;
        else if (future && energy == 0)
            kinds[j] = VertexKind::Ideal;
    }
    return kinds;
}

namespace {

// The unit normals of the facets (pointing inside), which rays are ideal, and
// the centre, in the frame.
template <int N> struct Measured {
    using V = typename FloatFrame<N>::V;
    std::vector<V> normal;
    std::vector<bool> ideal;
    V centre;

    Measured(const ConeResult<N>& result, const MatrixBIN<N>& q, const FloatFrame<N>& fr,
             const VectBIN<N>& c) {
        for (int f = 0; f < LiveCount<N>(result.ineqs); ++f)
            normal.push_back(fr.UnitSpacelike(fr.Normal(result.ineqs.ee[f].comps)));
        for (int j = 0; j < LiveCount<N>(result.rays); ++j) {
            const VectBIN<N>& r = result.rays.ee[j].comps;
            ideal.push_back(Form<N>(q, r, r).IsZero());
        }
        centre = fr.UnitTimelike(fr.Point(c));
    }
};

// Gauss–Bonnet: a polygon of k vertices has area (k - 2)π minus its angles,
// those at infinity being 0.
LD PolygonArea(const ConeResult<3>& result, const FloatFrame<3>& fr, const Measured<3>& m) {
    const LD pi = std::numbers::pi_v<LD>;
    const int nR = LiveCount<3>(result.rays);
    LD angles = 0;
    for (int j = 0; j < nR; ++j) {
        const ElementN<3>& ray = result.rays.ee[j];
        if (m.ideal[j] || KerCount<3>(ray) < 2) continue;
        angles += pi - fr.Angle(m.normal[ray.ker[0]], m.normal[ray.ker[1]]);
    }
    return (nR - 2) * pi - angles;
}

// The cone over each facet F from the centre O is cut by the foot P_F of O on
// F, the foot P_e of P_F on each edge e and e's ends v into orthoschemes
// O P_F P_e v, each counted with the sign of P_F's side of e and of P_e's side
// of v along e. Pieces thinner than the rounding are left out: their volume is
// below it.
LD PolyhedronVolume(const ConeResult<4>& result, const FloatFrame<4>& fr, const Measured<4>& m) {
    using Frame = FloatFrame<4>;
    using V = Frame::V;
    const LD thin = 1e-15L;
    const V& o = m.centre;
    std::vector<V> vert;
    for (int j = 0; j < LiveCount<4>(result.rays); ++j) {
        const V r = fr.Point(result.rays.ee[j].comps);
        V v = m.ideal[j] ? Frame::Scaled(r, -1.0L / fr.Dot(r, o)) : fr.UnitTimelike(r);
        vert.push_back(fr.Dot(v, o) > 0 ? Frame::Scaled(v, -1.0L) : v);
    }
    const std::vector<std::vector<Edge>> edges = FacetEdges<4>(result);
    LD volume = 0;
    for (int f = 0; f < static_cast<int>(edges.size()); ++f) {
        const V& nf = m.normal[f];
        const V pf = fr.UnitTimelike(Frame::Plus(o, -fr.Dot(o, nf), nf));
        for (const Edge& e : edges[f]) {
            // The edge's line from its ends, which are exact: from the two
            // facets' normals it would lose digits where they are nearly
            // coplanar. e1, e2: an orthonormal basis of its plane.
            const V& a = vert[e.v1];
            const V& b = vert[e.v2];
            const V e1 = fr.UnitTimelike(Frame::Plus(a, 1, b));
            const V e2 = fr.UnitSpacelike(fr.Towards(e1, b));
            const LD pe1 = -fr.Dot(pf, e1), pe2 = fr.Dot(pf, e2);
            const V off = Frame::Plus(Frame::Plus(pf, -pe1, e1), -pe2, e2);
            if (fr.Dot(off, off) < thin * thin) continue; // P_F on the edge's line
            const V pe = fr.UnitTimelike(Frame::Plus(Frame::Scaled(e1, pe1), pe2, e2));
            // Places along the line, increasing towards b (tanh of the
            // distance from e1's point, ±1 at infinity).
            auto place = [&](const V& x) { return fr.Dot(x, e2) / -fr.Dot(x, e1); };
            const LD sa = place(a), sb = place(b), sp = pe2 / pe1;
            const LD h = fr.Dot(pf, m.normal[e.other]); // > 0: P_F on the facet's side
            const V toO = fr.Towards(pe, o);
            const V toF = fr.Towards(pe, pf);
            const LD a3 = fr.Angle(toF, toO);
            for (int end = 0; end < 2; ++end) {
                const int vi = end == 0 ? e.v1 : e.v2;
                const V& v = vert[vi];
                if (!m.ideal[vi]) {
                    const V t = fr.Towards(pe, v);
                    if (fr.Dot(t, t) < thin * thin) continue; // P_e at v
                }
                // Negative when P_e lies beyond v, away from the other end.
                const LD sv = end == 0 ? sa : sb, so = end == 0 ? sb : sa;
                const bool beyond = (sp - sv) * (so - sv) < 0;
                const LD a1 = fr.Angle(fr.Towards(pf, pe), fr.Towards(pf, v));
                const V u = fr.UnitSpacelike(fr.Towards(o, v));
                const V x = Frame::Plus(Frame::Plus(pf, fr.Dot(pf, o), o), -fr.Dot(pf, u), u);
                const V y = Frame::Plus(Frame::Plus(pe, fr.Dot(pe, o), o), -fr.Dot(pe, u), u);
                const LD a2 = fr.Angle(x, y);
                const LD piece = OrthoschemeVolume(a1, a2, a3);
                volume += ((h > 0) != beyond) ? piece : -piece;
            }
        }
    }
    return volume;
}

} // namespace

template <int N>
double HyperbolicVolume(const ConeResult<N>& result, const MatrixBIN<N>& q,
                        const VectBIN<N>& centre) {
    const OrthogonalBasis<N> basis = Orthogonalise<N>(q);
    const int sigma = basis.complete ? SignOf<N>(basis) : 0;
    if (sigma == 0) return 0;
    const FloatFrame<N> fr(q, basis, sigma);
    const Measured<N> m(result, q, fr, centre);
    if constexpr (N == 3)
        return static_cast<double>(PolygonArea(result, fr, m));
    else
        return static_cast<double>(PolyhedronVolume(result, fr, m));
}

namespace {

// The facets by their 1-forms.
template <int N> class FacetIndex {
  public:
    explicit FacetIndex(const ConeResult<N>& result) {
        for (int f = 0; f < LiveCount<N>(result.ineqs); ++f)
            index_.emplace(KeyOf<N>(result.ineqs.ee[f].comps), f);
    }
    // The facet whose 1-form is Q·v made as the driver makes it; -1: none.
    int Of(const MatrixBIN<N>& q, const VectBIN<N>& q0, const VectBIN<N>& v) const {
        VectBIN<N> a;
        if (!SideForm<N>(q, q0, v, a)) return -1;
        const auto it = index_.find(KeyOf<N>(a));
        return it == index_.end() ? -1 : it->second;
    }

  private:
    std::unordered_map<std::string, int> index_;
};

// C^-1·p into h when it is integral.
template <int N>
bool Conjugated(const DirichletData<N>& data, const MatrixBIN<N>& p, MatrixBIN<N>& h) {
    MatrixBIN<N> t;
    MatMulBI<N>(t, data.Adjoint, p);
    for (int r = 0; r < N; ++r)
        for (int s = 0; s < N; ++s) {
            if (!Divisible(t[r][s], data.det)) return false;
            DivExact(h[r][s], t[r][s], data.det);
        }
    return true;
}

// The first word of every facet: the ball level by level, each point (with C:
// each element w·C) once, in the order of the words of the driver's
// first-letter-first action. The first word reaching a point is then the
// shortest and, among those, the first by its letters, and its prefix is the
// first word of the prefix's point: a tree of one letter a point holds them.
// Ends at the level that gives the last facet its word.
template <int N, bool Conj>
std::vector<std::vector<int>> FirstWords(const DirichletData<N>& data, const FacetIndex<N>& facets,
                                         int nF) {
    using Point = std::conditional_t<Conj, MatrixBIN<N>, VectBIN<N>>;
    struct Node {
        int parent;
        int letter;
    };
    const VectBIN<N>& q0 = data.QPoint;
    std::vector<Node> nodes{{-1, -1}};
    std::vector<int> facetNode(nF, -1);
    int found = 0;
    Point centre;
    if constexpr (Conj)
        centre = data.ConjMap;
    else
        centre = q0;
    std::vector<std::pair<int, Point>> frontier{{0, centre}}, next;
    std::unordered_set<std::string> seen{KeyOf<N>(centre)};
    Point image;
    MatrixBIN<N> h;
    VectBIN<N> moved, v;
    for (int level = 1; level <= data.DirWLength && found < nF; ++level) {
        for (const auto& [node, p] : frontier)
            for (int i = 0; i <= data.lastDirM; ++i) {
                if constexpr (Conj)
                    MatMulBI<N>(image, data.DirM[i], p);
                else
                    MatVectBI<N>(data.DirM[i], p, image);
                if (!seen.insert(KeyOf<N>(image)).second) continue;
                const int self = static_cast<int>(nodes.size());
                nodes.push_back({node, i});
                bool counts = true;
                if constexpr (Conj) {
                    counts = Conjugated<N>(data, image, h);
                    if (counts) MatVectBI<N>(h, q0, moved);
                } else {
                    moved = image;
                }
                if (counts) {
                    for (int s = 0; s < N; ++s)
                        v[s] = q0[s] - moved[s];
                    const int f = facets.Of(data.QForm, q0, v);
                    if (f >= 0 && facetNode[f] < 0) {
                        facetNode[f] = self;
                        ++found;
                    }
                }
                if (level < data.DirWLength) next.emplace_back(self, image);
            }
        std::swap(frontier, next);
        next.clear();
    }
    std::vector<std::vector<int>> words(nF);
    for (int f = 0; f < nF; ++f)
        for (int k = facetNode[f]; k > 0; k = nodes[k].parent)
            words[f].insert(words[f].begin(), nodes[k].letter);
    return words;
}

// The element of a word acting on the base point: g[ik]···g[i1], with C
// C^-1·g[ik]···g[i1]·C.
template <int N>
MatrixBIN<N> ElementOf(const DirichletData<N>& data, const std::vector<int>& word) {
    MatrixBIN<N> w = IdentityBI<N>(), t;
    for (int letter : word) {
        MatMulBI<N>(t, data.DirM[letter], w);
        w = t;
    }
    if (!data.withExtConj) return w;
    MatMulBI<N>(t, w, data.ConjMap);
    Conjugated<N>(data, t, w);
    return w;
}

} // namespace

template <int N>
std::vector<TFacetPairing<N>> PairFacets(const ConeResult<N>& result,
                                         const DirichletData<N>& data) {
    const int nF = LiveCount<N>(result.ineqs);
    std::vector<TFacetPairing<N>> pairing(nF);
    if (nF == 0 || data.lastDirM < 0) return pairing;
    const FacetIndex<N> facets(result);
    std::vector<std::vector<int>> words = data.withExtConj ? FirstWords<N, true>(data, facets, nF)
                                                           : FirstWords<N, false>(data, facets, nF);
    MatrixBIN<N> adj;
    BigInt det;
    VectBIN<N> back, v;
    for (int f = 0; f < nF; ++f) {
        if (words[f].empty()) continue;
        TFacetPairing<N>& p = pairing[f];
        p.word = std::move(words[f]);
        p.element = ElementOf<N>(data, p.word);
        // h^-1·q0 = adj(h)·q0 / det(h), so q0 - h^-1·q0 has the direction
        // of det(h)·q0 - adj(h)·q0 or its opposite, which the 1-form's sign
        // settles.
        AdjointBI<N>(p.element, adj, det);
        MatVectBI<N>(adj, data.QPoint, back);
        for (int s = 0; s < N; ++s) {
            Mul(v[s], det, data.QPoint[s]);
            v[s] -= back[s];
        }
        p.partner = facets.Of(data.QForm, data.QPoint, v);
    }
    return pairing;
}

template <int N>
THyperbolicDomain<N> AnalyseHyperbolic(const ConeResult<N>& result, const DirichletData<N>& data) {
    THyperbolicDomain<N> out;
    out.notHyperbolic = HyperbolicRefusal<N>(data);
    if (!out.notHyperbolic.empty()) return out;
    out.hyperbolic = true;
    out.kinds = VertexKinds<N>(result, data.QForm, data.QPoint);
    out.finiteVolume = result.PointedFullDimensional() && !out.kinds.empty();
    for (VertexKind k : out.kinds)
        if (k == VertexKind::BeyondInfinity) out.finiteVolume = false;
    if (out.finiteVolume) out.volume = HyperbolicVolume<N>(result, data.QForm, data.QPoint);
    out.pairing = PairFacets<N>(result, data);
    for (const TFacetPairing<N>& p : out.pairing)
        if (p.partner < 0) ++out.unpaired;
    return out;
}

template int LorentzSign<4>(const Matrix0303BI&);
template int LorentzSign<3>(const Matrix0202BI&);
template std::string HyperbolicRefusal<4>(const DirichletData03&);
template std::string HyperbolicRefusal<3>(const DirichletData02&);
template std::vector<VertexKind> VertexKinds<4>(const ConeResult03&, const Matrix0303BI&,
                                                const Vect03BI&);
template std::vector<VertexKind> VertexKinds<3>(const ConeResult02&, const Matrix0202BI&,
                                                const Vect02BI&);
template double HyperbolicVolume<4>(const ConeResult03&, const Matrix0303BI&, const Vect03BI&);
template double HyperbolicVolume<3>(const ConeResult02&, const Matrix0202BI&, const Vect02BI&);
template std::vector<TFacetPairing<4>> PairFacets<4>(const ConeResult03&, const DirichletData03&);
template std::vector<TFacetPairing<3>> PairFacets<3>(const ConeResult02&, const DirichletData02&);
template THyperbolicDomain<4> AnalyseHyperbolic<4>(const ConeResult03&, const DirichletData03&);
template THyperbolicDomain<3> AnalyseHyperbolic<3>(const ConeResult02&, const DirichletData02&);

} // namespace pc
