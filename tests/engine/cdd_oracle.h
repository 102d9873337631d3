#pragma once
// cddlib's scdd_gmp as an oracle for the cone engine, plus the exact linear
// algebra needed to compare two double descriptions that may differ by
// positive scaling, by the representatives chosen modulo the linearity space
// (rays) or modulo the equations of the cone's span (1-forms), and by order.
//
// Every cone is C = { x : a·x >= 0 for every constraint a }. Written the way
// cddlib writes cones (first column 0), its H-representation is the
// constraints; fed rays instead, the constraints are the rays of the dual cone
// C* and cddlib's V->H step yields the facets of C* = the extreme rays of C.

#include "core/bigint.h"
#include "tests/engine/bigint_print.h"

#include <gmp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc::oracle {

using Row = std::vector<BigInt>;
using Rows = std::vector<Row>;

// ---- exact rationals, only for the elimination below ----------------------------------
class Rational {
  public:
    Rational() { mpq_init(q_); }
    explicit Rational(const BigInt& z) {
        mpq_init(q_);
        mpq_set_z(q_, z.mpz());
    }
    Rational(const Rational& o) {
        mpq_init(q_);
        mpq_set(q_, o.q_);
    }
    Rational& operator=(const Rational& o) {
        mpq_set(q_, o.q_);
        return *this;
    }
    ~Rational() { mpq_clear(q_); }
    mpq_ptr get() { return q_; }
    mpq_srcptr get() const { return q_; }
    bool IsZero() const { return mpq_sgn(q_) == 0; }

  private:
    mpq_t q_;
};
using QRow = std::vector<Rational>;

inline QRow ToQ(const Row& r) {
    QRow q;
    for (const auto& x : r)
        q.emplace_back(x);
    return q;
}

// Scales a rational vector by the positive lcm of its denominators and then
// divides by the gcd of its numerators: the primitive integer vector of the
// same direction (the zero vector stays zero).
inline Row Primitive(const QRow& q) {
    BigInt l(1), g;
    for (const auto& x : q)
        mpz_lcm(l.mpz(), l.mpz(), mpq_denref(x.get()));
    Row r(q.size());
    for (size_t i = 0; i < q.size(); ++i) {
        mpz_divexact(r[i].mpz(), l.mpz(), mpq_denref(q[i].get()));
        mpz_mul(r[i].mpz(), r[i].mpz(), mpq_numref(q[i].get()));
        mpz_gcd(g.mpz(), g.mpz(), r[i].mpz());
    }
    if (!g.IsZero())
        for (auto& x : r)
            mpz_divexact(x.mpz(), x.mpz(), g.mpz());
    return r;
}

inline Row Primitive(const Row& v) {
    return Primitive(ToQ(v));
}

inline BigInt Dot(const Row& a, const Row& b) {
    BigInt s;
    for (size_t i = 0; i < a.size(); ++i)
        mpz_addmul(s.mpz(), a[i].mpz(), b[i].mpz());
    return s;
}

inline bool IsZeroRow(const Row& r) {
    return std::all_of(r.begin(), r.end(), [](const BigInt& x) { return x.IsZero(); });
}

// Rank by Gaussian elimination over the rationals.
inline int Rank(const Rows& rows) {
    if (rows.empty()) return 0;
    std::vector<QRow> m;
    for (const auto& r : rows)
        m.push_back(ToQ(r));
    const size_t n = m[0].size();
    int rank = 0;
    Rational f, t;
    for (size_t col = 0; col < n && rank < int(m.size()); ++col) {
        size_t p = rank;
        while (p < m.size() && m[p][col].IsZero())
            ++p;
        if (p == m.size()) continue;
        std::swap(m[p], m[rank]);
        for (size_t i = rank + 1; i < m.size(); ++i) {
            if (m[i][col].IsZero()) continue;
            mpq_div(f.get(), m[i][col].get(), m[rank][col].get());
            for (size_t k = col; k < n; ++k) {
                mpq_mul(t.get(), f.get(), m[rank][k].get());
                mpq_sub(m[i][k].get(), m[i][k].get(), t.get());
            }
        }
        ++rank;
    }
    return rank;
}

inline bool SameSpan(const Rows& a, const Rows& b) {
    Rows both = a;
    both.insert(both.end(), b.begin(), b.end());
    const int r = Rank(both);
    return Rank(a) == r && Rank(b) == r;
}

// The canonical representative of v modulo the span of `sub`: its orthogonal
// projection onto the complement of that span, made primitive. Two vectors are
// positive multiples of each other modulo the span exactly when their
// representatives are equal.
inline Row ModuloSpan(const Row& v, const Rows& sub) {
    // Gram-Schmidt over the rationals; dependent rows drop out.
    std::vector<QRow> ortho;
    std::vector<Rational> norms;
    Rational c, t;
    auto project = [&](QRow& w) {
        for (size_t i = 0; i < ortho.size(); ++i) {
            mpq_set_ui(c.get(), 0, 1);
            for (size_t k = 0; k < w.size(); ++k) {
                mpq_mul(t.get(), w[k].get(), ortho[i][k].get());
                mpq_add(c.get(), c.get(), t.get());
            }
            mpq_div(c.get(), c.get(), norms[i].get());
            for (size_t k = 0; k < w.size(); ++k) {
                mpq_mul(t.get(), c.get(), ortho[i][k].get());
                mpq_sub(w[k].get(), w[k].get(), t.get());
            }
        }
    };
    for (const auto& s : sub) {
        QRow w = ToQ(s);
        project(w);
        Rational nn;
        for (auto& x : w) {
            mpq_mul(t.get(), x.get(), x.get());
            mpq_add(nn.get(), nn.get(), t.get());
        }
        if (nn.IsZero()) continue;
        ortho.push_back(w);
        norms.push_back(nn);
    }
    QRow w = ToQ(v);
    project(w);
    return Primitive(w);
}

inline bool RowLess(const Row& a, const Row& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        const int c = Compare(a[i], b[i]);
        if (c != 0) return c < 0;
    }
    return false;
}

inline std::string RowText(const Row& r) {
    std::string s;
    for (const auto& x : r)
        s += (s.empty() ? "" : " ") + x.ToString();
    return s;
}

// ---- cdd files --------------------------------------------------------------------------
// A cone in cddlib's conventions; rows keep only the columns after the first.
struct CddRep {
    bool isH = true;
    int n = 0;
    Rows rows;
    std::vector<bool> linearity; // one flag per row
};

inline std::string FormatCdd(const CddRep& rep) {
    std::ostringstream out;
    out << (rep.isH ? "H-representation\n" : "V-representation\n");
    std::vector<size_t> lin;
    for (size_t i = 0; i < rep.rows.size(); ++i)
        if (i < rep.linearity.size() && rep.linearity[i]) lin.push_back(i + 1);
    if (!lin.empty()) {
        out << "linearity " << lin.size();
        for (size_t i : lin)
            out << ' ' << i;
        out << '\n';
    }
    out << "begin\n " << rep.rows.size() << ' ' << rep.n + 1 << " integer\n";
    for (const auto& r : rep.rows)
        out << " 0 " << RowText(r) << '\n';
    out << "end\n";
    return out.str();
}

// Reads a cone as scdd_gmp writes it: '*' comments, "linearity k i1 .. ik",
// rational entries. A V-representation may hold the origin as a point
// (1, 0, .., 0), which is dropped; any other non-zero first column is refused.
inline CddRep ParseCdd(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    CddRep rep;
    bool kindSeen = false;
    std::vector<size_t> lin;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '*') continue;
        if (line.find("H-representation") != std::string::npos)
            rep.isH = true, kindSeen = true;
        else if (line.find("V-representation") != std::string::npos)
            rep.isH = false, kindSeen = true;
        else if (line.rfind("linearity", 0) == 0) {
            std::istringstream ls(line.substr(9));
            size_t k, i;
            ls >> k;
            while (ls >> i)
                lin.push_back(i);
            if (lin.size() != k)
                throw std::runtime_error("cdd output: bad linearity line: " + line);
        } else if (line.rfind("begin", 0) == 0)
            break;
    }
    if (!kindSeen) throw std::runtime_error("cdd output: no representation kind");
    size_t m = 0;
    int cols = 0;
    std::string type;
    if (!(in >> m >> cols >> type)) throw std::runtime_error("cdd output: no size line");
    rep.n = cols - 1;
    std::vector<bool> linFlags(m, false);
    for (size_t i : lin) {
        if (i < 1 || i > m) throw std::runtime_error("cdd output: linearity index out of range");
        linFlags[i - 1] = true;
    }
    for (size_t i = 0; i < m; ++i) {
        QRow q(cols);
        for (int k = 0; k < cols; ++k) {
            std::string tok;
            if (!(in >> tok)) throw std::runtime_error("cdd output: truncated row");
            if (mpq_set_str(q[k].get(), tok.c_str(), 10) != 0)
                throw std::runtime_error("cdd output: not a number: " + tok);
            mpq_canonicalize(q[k].get());
        }
        QRow tail(q.begin() + 1, q.end());
        Row r = Primitive(tail);
        if (!q[0].IsZero()) {
            if (rep.isH || !IsZeroRow(r))
                throw std::runtime_error("cdd output: not a cone (row " + std::to_string(i + 1) +
                                         ")");
            continue; // the origin as a point
        }
        rep.rows.push_back(r);
        rep.linearity.push_back(linFlags[i]);
    }
    std::string end;
    if (!(in >> end) || end != "end") throw std::runtime_error("cdd output: no 'end'");
    return rep;
}

inline std::string FindScdd() {
    std::string path = "/usr/bin/scdd_gmp";
    if (access(path.c_str(), X_OK) == 0) return path;
    if (const char* p = std::getenv("PATH")) {
        std::istringstream dirs(p);
        std::string dir;
        while (std::getline(dirs, dir, ':'))
            if (access((dir + "/scdd_gmp").c_str(), X_OK) == 0) return dir + "/scdd_gmp";
    }
    return "";
}

inline Rows Identity(int n) {
    Rows id(n, Row(n));
    for (int i = 0; i < n; ++i)
        id[i][i] = 1;
    return id;
}

// The other representation of the same cone, by scdd_gmp in a temporary folder.
inline CddRep RunScdd(const CddRep& input) {
    CddRep out;
    out.isH = !input.isH;
    out.n = input.n;
    if (input.rows.empty()) {
        // cddlib refuses an empty matrix: no constraints is all of R^n (no
        // generators, lineality everything), no generators is {0}.
        out.rows = Identity(input.n);
        out.linearity.assign(input.n, true);
        return out;
    }
    const std::string scdd = FindScdd();
    if (scdd.empty()) throw std::runtime_error("scdd_gmp not found (Debian package libcdd-tools)");
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/polycone-cdd-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
    const std::filesystem::path dir(templ);
    const std::string inName = input.isH ? "in.ine" : "in.ext";
    {
        std::ofstream f(dir / inName);
        f << FormatCdd(input);
    }
    const std::string cmd =
        "cd '" + dir.string() + "' && '" + scdd + "' " + inName + " >log.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    // scdd_gmp names its output after the input, with or without the input's
    // extension depending on the name's length.
    const std::string ext = input.isH ? ".ext" : ".ine";
    std::filesystem::path outPath;
    for (const auto& cand : {dir / ("in" + ext), dir / (inName + ext)})
        if (std::filesystem::exists(cand) && cand.filename() != inName) outPath = cand;
    std::string text;
    if (!outPath.empty()) {
        std::ifstream f(outPath);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string log;
    {
        std::ifstream f(dir / "log.txt");
        log.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(dir);
    if (rc != 0 || text.empty())
        throw std::runtime_error("scdd_gmp failed (status " + std::to_string(rc) + "): " + log +
                                 "\ninput:\n" + FormatCdd(input));
    out = ParseCdd(text);
    if (out.isH == input.isH || out.n != input.n)
        throw std::runtime_error("scdd_gmp: unexpected output kind");
    return out;
}

// ---- double descriptions -----------------------------------------------------------------
// C = { x : a·x >= 0 }: its facets (1-forms, determined modulo the equations of
// C's span), its extreme rays (modulo the linearity space), a basis of the
// linearity space and a basis of the equations of the span.
struct Description {
    Rows facets, rays, lineality, equations;
};

inline void Split(const CddRep& rep, Rows& plain, Rows& lin) {
    for (size_t i = 0; i < rep.rows.size(); ++i)
        (rep.linearity[i] ? lin : plain).push_back(rep.rows[i]);
}

// The double description of C = { x : a·x >= 0 for every row a } by two runs
// of scdd_gmp. With implicit false the rows are read as rays of the dual cone
// K = C*: cddlib then describes K, whose facets are C's rays, whose equations
// span C's linearity space, whose extreme rays are C's facets and whose
// lineality space is spanned by C's equations.
inline Description CddDescription(const Rows& constraints, int n, bool implicit) {
    CddRep first;
    first.isH = implicit;
    first.n = n;
    first.rows = constraints;
    first.linearity.assign(constraints.size(), false);
    const CddRep second = RunScdd(first); // V of C (implicit) or H of K
    const CddRep third = RunScdd(second); // H of C (implicit) or V of K
    Description dd;
    Split(second, dd.rays, dd.lineality);
    Split(third, dd.facets, dd.equations);
    return dd;
}

// Canonical, sorted representatives of rows modulo a subspace.
inline Rows CanonicalSet(const Rows& rows, const Rows& sub) {
    Rows out;
    for (const auto& r : rows)
        out.push_back(ModuloSpan(r, sub));
    std::sort(out.begin(), out.end(), RowLess);
    return out;
}

inline bool HasDuplicates(const Rows& sorted) {
    for (size_t i = 1; i < sorted.size(); ++i)
        if (!RowLess(sorted[i - 1], sorted[i])) return true;
    return false;
}

inline std::string RowsText(const Rows& rows) {
    std::string s;
    for (const auto& r : rows)
        s += "  (" + RowText(r) + ")\n";
    return s.empty() ? "  none\n" : s;
}

// "" when the two descriptions are the same cone's, otherwise what differs.
// Linearity space and equations are compared as subspaces, rays modulo the
// linearity space and facets modulo the equations, both up to positive
// scaling and order; duplicates count as a difference.
inline std::string CompareDescriptions(const Description& got, const Description& want) {
    std::string err;
    if (Rank(got.lineality) != int(got.lineality.size()))
        err += "linearity rows are dependent:\n" + RowsText(got.lineality);
    if (!SameSpan(got.lineality, want.lineality))
        err += "linearity space differs: got\n" + RowsText(got.lineality) + "want\n" +
               RowsText(want.lineality);
    if (Rank(got.equations) != int(got.equations.size()))
        err += "equations are dependent:\n" + RowsText(got.equations);
    if (!SameSpan(got.equations, want.equations))
        err += "equations of the span differ: got\n" + RowsText(got.equations) + "want\n" +
               RowsText(want.equations);
    const Rows gr = CanonicalSet(got.rays, want.lineality),
               wr = CanonicalSet(want.rays, want.lineality);
    if (gr.size() != wr.size() ||
        !std::equal(gr.begin(), gr.end(), wr.begin(),
                    [](auto& a, auto& b) { return !RowLess(a, b) && !RowLess(b, a); }) ||
        HasDuplicates(gr))
        err += "extreme rays differ (modulo the linearity space): got\n" + RowsText(gr) + "want\n" +
               RowsText(wr);
    const Rows gf = CanonicalSet(got.facets, want.equations),
               wf = CanonicalSet(want.facets, want.equations);
    if (gf.size() != wf.size() ||
        !std::equal(gf.begin(), gf.end(), wf.begin(),
                    [](auto& a, auto& b) { return !RowLess(a, b) && !RowLess(b, a); }) ||
        HasDuplicates(gf))
        err += "facets differ (modulo the span's equations): got\n" + RowsText(gf) + "want\n" +
               RowsText(wf);
    return err;
}

} // namespace pc::oracle
