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

const char* TCddOptimum::StatusName() const {
    switch (status) {
    case Status::Optimal:
        return "optimal";
    case Status::Unbounded:
        return "unbounded";
    case Status::Infeasible:
        break;
    }
    return "infeasible";
}

std::string TCddOptimum::Text() const {
    std::string text = std::string(maximize ? "maximize: " : "minimize: ");
    if (status != Status::Optimal) return text + StatusName();
    text += "optimal value " + value + " at the vertex (";
    for (std::size_t k = 0; k < vertex.size(); ++k)
        text += (k > 0 ? ", " : "") + vertex[k];
    return text + ")";
}

std::string SolveCddObjective(const TConeDescription& cone, TCddConvention convention,
                              const TCddObjective& objective) {
    return SolveCddProgram(cone, convention, objective).Text();
}

TCddOptimum SolveCddProgram(const TConeDescription& cone, TCddConvention convention,
                            const TCddObjective& objective) {
    TCddOptimum answer;
    answer.maximize = objective.maximize;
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
    if (!best) return answer;
    answer.status = unbounded ? TCddOptimum::Status::Unbounded : TCddOptimum::Status::Optimal;
    if (unbounded) return answer;

    if (!objective.maximize) Neg(bestValue, bestValue);
    answer.value = FractionText(bestValue, (*best)[0] * objective.scale);
    for (std::size_t k = 1; k < best->size(); ++k)
        answer.vertex.push_back(FractionText((*best)[k], (*best)[0]));
    return answer;
}

} // namespace pc
