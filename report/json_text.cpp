/*
 * Writes a result as one JSON object, assembled member by member into a single string. WriteJson
 * takes the equations, lines, facets and rays from DescribeCone. It writes them through Rows, the
 * two incidence lists through Incidences, and the edges through Pairs. Each of these helpers ends
 * its member with ",\n" so the next one can follow. The Dirichlet member comes last, either null
 * or an object whose final member carries no comma. Every integer taken from the result goes
 * through JsonInteger.
 */
#include "report/json_text.h"

#include "model/cdd_file.h"

#include <algorithm>
#include <vector>

namespace pc {

namespace {

// Parametric input is named "rays". Dirichlet breaks out to the final return, so every path
// returns a name.
const char* ModeName(InputType mode) {
    switch (mode) {
    case InputType::Hyperplanes:
        return "hyperplanes";
    case InputType::Parametric:
        return "rays";
    case InputType::Dirichlet:
        break;
    }
    return "dirichlet";
}

// An empty list stays on one line as "[]". Otherwise each row gets its own line, indented four
// spaces.
void Rows(std::string& out, const char* name, const std::vector<TIntRow>& rows) {
    out += std::string("  \"") + name + "\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += i == 0 ? "\n    [" : ",\n    [";
        for (std::size_t k = 0; k < rows[i].size(); ++k)
            out += (k == 0 ? "" : ", ") + JsonInteger(rows[i][k]);
        out += ']';
    }
    out += rows.empty() ? "],\n" : "\n  ],\n";
}

// Only the first LiveCount elements are written, each as the first KerCount entries of its ker.
template <int N> void Incidences(std::string& out, const char* name, const ElementArrayN<N>& list) {
    out += std::string("  \"") + name + "\": [";
    const int count = LiveCount<N>(list);
    for (int i = 0; i < count; ++i) {
        const ElementN<N>& e = list.ee[i];
        out += i == 0 ? "\n    [" : ",\n    [";
        for (int t = 0; t < KerCount<N>(e); ++t)
            out += (t == 0 ? "" : ", ") + std::to_string(e.ker[t]);
        out += ']';
    }
    out += count == 0 ? "],\n" : "\n  ],\n";
}

void Pairs(std::string& out, const char* name, const PairArray* pairs, int last) {
    out += std::string("  \"") + name + "\": ";
    // A null pointer means no edges at all and is written as null, not as an empty list.
    if (!pairs) {
        out += "null,\n";
        return;
    }
    // The last index is clipped to the array, so lastEdge 9 with 5 pairs writes 5 pairs, and
    // lastEdge -1 writes "[]".
    last = std::min(last, static_cast<int>(pairs->size()) - 1);
    out += '[';
    for (int e = 0; e <= last; ++e)
        out += (e == 0 ? "" : ", ") + std::string("[") + std::to_string((*pairs)[e][0]) + ", " +
               std::to_string((*pairs)[e][1]) + "]";
    out += "],\n";
}

} // namespace

std::string JsonInteger(const BigInt& x) {
    static const BigInt limit(long{1} << 53);
    BigInt a;
    Abs(a, x);
    // The comparison is strict, so an absolute value of exactly 2^53 stays a number, while 2^53 +
    // 1 becomes the string "9007199254740993".
    return limit < a ? '"' + x.ToString() + '"' : x.ToString();
}

template <int N> std::string WriteJson(const ConeResult<N>& r, const TJsonExtras& x) {
    const TConeDescription c = DescribeCone<N>(r);
    std::string out = "{\n";
    out += "  \"ambient_dimension\": " + std::to_string(N) + ",\n";
    out += std::string("  \"input\": \"") + ModeName(r.iType) + "\",\n";
    // Each independent equation lowers the dimension by one; for example, N = 4 with one equation
    // gives 3.
    out += "  \"dimension\": " + std::to_string(N - static_cast<int>(c.equations.size())) + ",\n";
    out += "  \"linearity_dimension\": " + std::to_string(c.lines.size()) + ",\n";
    out += std::string("  \"pointed_spanning\": ") +
           (r.PointedFullDimensional() ? "true" : "false") + ",\n";
    Rows(out, "equations", c.equations);
    Rows(out, "linearity_basis", c.lines);
    Rows(out, "facets", c.facets);
    Rows(out, "rays", c.rays);
    Incidences<N>(out, "rays_of_facets", r.ineqs);
    Incidences<N>(out, "facets_of_rays", r.rays);
    Pairs(out, "edges", x.edgeRays, x.lastEdge);
    Pairs(out, "edge_facets", x.edgeFacets, x.lastEdge);
    if (!x.linearProgram.empty()) out += "  \"linear_program\": " + x.linearProgram + ",\n";
    out += "  \"dirichlet\": ";
    if (r.iType != InputType::Dirichlet) {
        out += "null\n}\n";
        return out;
    }
    out += "{\n    \"words\": " + std::to_string(r.words) + ",\n";
    // The member's name depends on distinctElements, and a negative count is written as null.
    out += std::string("    \"") + (r.distinctElements ? "distinct_elements" : "distinct_points") +
           "\": " + (r.distinctPoints >= 0 ? std::to_string(r.distinctPoints) : "null") + ",\n";
    out += "    \"energies\": [";
    // Energies are written only for live rays that have an energy, whichever of the two counts is
    // smaller.
    const int rays = std::min<int>(LiveCount<N>(r.rays), r.energies.size());
    for (int i = 0; i < rays; ++i)
        out += (i == 0 ? "" : ", ") + JsonInteger(r.energies[i]);
    out += "]";
    // The hyperbolic object is the Dirichlet object's last member, so it carries no trailing
    // comma.
    if (!x.hyperbolic.empty()) out += ",\n    \"hyperbolic\": " + x.hyperbolic;
    out += "\n  }\n}\n";
    return out;
}

template std::string WriteJson<4>(const ConeResult03&, const TJsonExtras&);
template std::string WriteJson<3>(const ConeResult02&, const TJsonExtras&);

} // namespace pc
