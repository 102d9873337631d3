#include "model/cdd_lp.h"

#include <utility>
#include <vector>

namespace pc {

namespace {

// p/q in lowest terms, q > 0.
std::string FractionText(BigInt p, BigInt q) {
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
    return q == 1 ? p.ToString() : p.ToString() + "/" + q.ToString();
}

BigInt Dot(const TIntRow& a, const TIntRow& b) {
    BigInt s;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        AddMul(s, a[k], b[k]);
    return s;
}

} // namespace

std::string SolveCddObjective(const TConeDescription& cone, TCddConvention convention,
                              const TCddObjective& objective) {
    const std::string head = objective.maximize ? "maximize: " : "minimize: ";
    // Minimising c is maximising -c.
    TIntRow c = objective.row;
    if (!objective.maximize)
        for (auto& x : c)
            Neg(x, x);

    std::vector<TIntRow> rays;
    for (auto& r : cone.rays)
        rays.push_back(InCddColumns(r, convention));
    if (convention == TCddConvention::Cone) {
        TIntRow origin(cone.n + 1);
        origin[0] = 1;
        rays.push_back(std::move(origin));
    }
    // An H-representation's cone lies in x0 >= 0 (its own rows, or x0 >= 0
    // added as cddlib adds it), so its lines lie in x0 = 0.
    bool unbounded = false;
    for (auto& l : cone.lines)
        if (!Dot(c, InCddColumns(l, convention)).IsZero()) unbounded = true;

    const TIntRow* best = nullptr;
    BigInt bestValue; // c·best, to be divided by best[0]
    for (auto& r : rays) {
        BigInt value = Dot(c, r);
        if (r[0].IsZero()) {
            if (value.Sign() > 0) unbounded = true;
            continue;
        }
        if (!best || Compare(value * (*best)[0], bestValue * r[0]) > 0) {
            best = &r;
            bestValue = std::move(value);
        }
    }
    if (!best) return head + "infeasible";
    if (unbounded) return head + "unbounded";

    if (!objective.maximize) Neg(bestValue, bestValue);
    std::string text = head + "optimal value " +
                       FractionText(bestValue, (*best)[0] * objective.scale) + " at the vertex (";
    for (std::size_t k = 1; k < best->size(); ++k)
        text += (k > 1 ? ", " : "") + FractionText((*best)[k], (*best)[0]);
    return text + ")";
}

} // namespace pc
