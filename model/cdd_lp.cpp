/*
 * Solves a cdd objective exactly by scanning the double description instead of pivoting.
 * SolveObjective turns the cone's rays and lines into rows of the file's columns, adding the
 * origin point for a cone file. It then picks the ray at x0 > 0 with the largest c·r / r[0]. A
 * line or an x0 = 0 ray along which c grows makes the answer unbounded, and no ray at x0 > 0 makes
 * it infeasible. LpAnswerText renders the result through FractionText, which reduces each fraction
 * with Reduce.
 */
#include "model/cdd_lp.h"

#include <utility>
#include <vector>

namespace pc {

namespace {

// p/q in lowest terms, q > 0.
void Reduce(BigInt& p, BigInt& q) {
    // The sign moves to the numerator first, so the gcd division leaves q positive: 6/-4 becomes
    // -6/4, then -3/2.
    if (q.Sign() < 0) {
        Neg(p, p);
        Neg(q, q);
    }
    BigInt g;
    Gcd(g, p, q);
    if (!g.IsZero() && g != 1) {
        DivExact(p, p, g);
        DivExact(q, q, g);
    }
}

// Sums over the shorter of the two rows only.
BigInt Dot(const TIntRow& a, const TIntRow& b) {
    BigInt s;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        AddMul(s, a[k], b[k]);
    return s;
}

// Without x0, primitive.
TIntRow Direction(const TIntRow& v) {
    TIntRow d(v.begin() + 1, v.end());
    MakePrimitive(d);
    return d;
}

} // namespace

TLpSolution SolveObjective(const TConeDescription& cone, TCddConvention convention,
                           const TCddObjective& objective) {
    // Minimising c is maximising -c.
    TIntRow c = objective.row;
    // With c negated, one maximising comparison serves both senses; the value is negated back
    // before it is returned.
    if (!objective.maximize)
        for (auto& x : c)
            Neg(x, x);

    std::vector<TIntRow> rays;
    for (auto& r : cone.rays)
        rays.push_back(InCddColumns(r, convention));
    // The origin is a point of a cone file's polyhedron that its x0 = 0 rays do not give, so it is
    // added as (1, 0, …, 0).
    if (convention == TCddConvention::Cone) {
        TIntRow origin(cone.n + 1);
        origin[0] = 1;
        rays.push_back(std::move(origin));
    }
    TLpSolution s;
    // An H-representation's cone lies in x0 >= 0 (its own rows, or x0 >= 0
    // added as cddlib adds it), so its lines lie in x0 = 0.
    for (auto& l : cone.lines) {
        TIntRow line = InCddColumns(l, convention);
        const BigInt value = Dot(c, line);
        // Only the first line on which c is not constant is kept, turned so that c grows along it.
        if (value.IsZero() || !s.direction.empty()) continue;
        if (value.Sign() < 0)
            for (auto& x : line)
                Neg(x, x);
        s.direction = Direction(line);
    }

    const TIntRow* best = nullptr;
    BigInt bestValue; // c·best, to be divided by best[0]
    for (auto& r : rays) {
        BigInt value = Dot(c, r);
        // A ray at x0 = 0 is a direction of recession, which matters only where c grows along it.
        if (r[0].IsZero()) {
            if (value.Sign() > 0 && s.direction.empty()) s.direction = Direction(r);
            continue;
        }
        // Compares value/r[0] with bestValue/best[0] by cross-multiplying: 7 at x0 = 2 beats 3 at
        // x0 = 1, since 7·1 > 3·2. On a tie the earlier ray stays.
        if (!best || Compare(value * (*best)[0], bestValue * r[0]) > 0) {
            best = &r;
            bestValue = std::move(value);
        }
    }
    // Without a point at x0 > 0 the answer is infeasible, even where a growing direction was
    // found.
    if (!best) {
        s.direction.clear();
        s.status = TLpStatus::Infeasible;
        return s;
    }
    if (!s.direction.empty()) {
        s.status = TLpStatus::Unbounded;
        return s;
    }
    s.status = TLpStatus::Optimal;
    if (!objective.maximize) Neg(bestValue, bestValue);
    s.value = std::move(bestValue);
    // The objective is row / scale, so the value c·best / best[0] takes both denominators.
    s.valueScale = (*best)[0] * objective.scale;
    Reduce(s.value, s.valueScale);
    // best is a primitive ray, so its entries and best[0] have no common
    // factor left: the vertex is best / best[0] as it stands.
    s.vertex.assign(best->begin() + 1, best->end());
    s.vertexScale = (*best)[0];
    return s;
}

std::string FractionText(BigInt p, BigInt q) {
    Reduce(p, q);
    return q == 1 ? p.ToString() : p.ToString() + "/" + q.ToString();
}

const char* LpStatusName(TLpStatus status) {
    switch (status) {
    case TLpStatus::Optimal:
        return "optimal";
    case TLpStatus::Unbounded:
        return "unbounded";
    case TLpStatus::Infeasible:
        // Infeasible falls through to the return below, which also answers any other value.
        break;
    }
    return "infeasible";
}

std::string SolveCddObjective(const TConeDescription& cone, TCddConvention convention,
                              const TCddObjective& objective) {
    return LpAnswerText(SolveObjective(cone, convention, objective), objective.maximize);
}

std::string LpAnswerText(const TLpSolution& s, bool maximize) {
    const std::string head = maximize ? "maximize: " : "minimize: ";
    if (s.status != TLpStatus::Optimal) return head + LpStatusName(s.status);
    std::string text =
        head + "optimal value " + FractionText(s.value, s.valueScale) + " at the vertex (";
    for (std::size_t k = 0; k < s.vertex.size(); ++k)
        text += (k > 0 ? ", " : "") + FractionText(s.vertex[k], s.vertexScale);
    return text + ")";
}

} // namespace pc
