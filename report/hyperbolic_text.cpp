/*
 * Builds the hyperbolic Dirichlet domain of a result and writes it both as the report's last
 * section and as a JSON object. DomainOf returns an empty domain when HyperbolicRefusal gives any
 * reason. Otherwise it analyses the result against a copy of the data whose word length is taken
 * from the result. Both writers return "" for a non-hyperbolic domain, format the volume through
 * VolumeText and the elements through MatrixText. They differ in that the report numbers rays,
 * facets and letters from 1, while the JSON keeps 0-based indices and writes exact integers
 * through JsonInteger.
 */
#include "report/hyperbolic_text.h"

#include "report/json_text.h"

#include <cstdio>

namespace pc {

namespace {

// BeyondInfinity breaks out to the final return, so every path through the switch returns a name.
const char* KindName(VertexKind k) {
    switch (k) {
    case VertexKind::Finite:
        return "finite";
    case VertexKind::Ideal:
        return "ideal";
    case VertexKind::BeyondInfinity:
        break;
    }
    return "beyond infinity";
}

template <int N>
std::string MatrixText(const MatrixBIN<N>& m, std::string (*number)(const BigInt&)) {
    std::string out = "[";
    for (int i = 0; i < N; ++i) {
        out += i == 0 ? "[" : ", [";
        for (int j = 0; j < N; ++j)
            out += (j == 0 ? "" : ", ") + number(m[i][j]);
        out += "]";
    }
    return out + "]";
}

std::string Decimal(const BigInt& x) {
    return x.ToString();
}

} // namespace

template <int N>
THyperbolicDomain<N> DomainOf(const ConeResult<N>& result, const DirichletData<N>& data) {
    if (!HyperbolicRefusal<N>(data).empty()) return {};
    // The elements of the facets are looked for among the words the result
    // came from: a growing orbit stops short of the data's length.
    DirichletData<N> ball = data;
    // A word length of zero or less in the result leaves the data's own length in place.
    if (result.wordLength > 0) ball.DirWLength = result.wordLength;
    return AnalyseHyperbolic<N>(result, ball);
}

template <int N> std::string VolumeText(const THyperbolicDomain<N>& d) {
    if (!d.finiteVolume) return "infinite";
    char text[64];
    // %.12g keeps 12 significant digits, so a volume of 1.0149416064096536 prints as
    // "1.01494160641".
    std::snprintf(text, sizeof text, "%.12g", d.volume);
    return text;
}

template <int N> std::string HyperbolicReportText(const THyperbolicDomain<N>& d, bool lf) {
    if (!d.hyperbolic) return "";
    const std::string eol = lf ? "\n" : "\r\n";
    // Each kind's counter is indexed by its enum value, and the three counters are printed in the
    // order finite, ideal, beyond infinity.
    int counts[3] = {0, 0, 0};
    for (VertexKind k : d.kinds)
        ++counts[static_cast<int>(k)];
    // After the lists of the report: six in R^3, seven in R^4 (the seventh,
    // the edges, only when there are edges).
    std::string out = eol + eol + (N == 4 ? "8" : "7") +
                      ". THE DIRICHLET DOMAIN IN THE HYPERBOLIC " +
                      (N == 4 ? "SPACE H^3" : "PLANE H^2") +
                      " (the form is Lorentzian, the generators preserve it and the base point "
                      "lies inside)" +
                      eol;
    out += "  Rays of list 4: " + std::to_string(counts[0]) + " finite, " +
           std::to_string(counts[1]) + " ideal, " + std::to_string(counts[2]) + " beyond infinity" +
           eol;
    // One line per ray of list 4, numbered from 1, giving its kind.
    for (std::size_t r = 0; r < d.kinds.size(); ++r)
        out += "  " + std::to_string(r + 1) + ". " + KindName(d.kinds[r]) + eol;
    out += std::string("  Finite ") + (N == 4 ? "volume" : "area") + ": " +
           (d.finiteVolume ? "yes" : "no") + eol;
    out += std::string("  ") + (N == 4 ? "Volume" : "Area") + ": " + VolumeText(d) +
           (d.finiteVolume ? " (approximate: double precision from the exact lists)" : "") + eol;
    // The count of unpaired facets ends this line. Each facet's entry starts with a line end, so
    // the section ends without one.
    out += "  Pairing of the facets of list 2 by the elements whose bisectors they are "
           "(word in the generators, first letter acting first; element; the facet of its "
           "inverse). Unpaired facets: " +
           std::to_string(d.unpaired);
    for (std::size_t f = 0; f < d.pairing.size(); ++f) {
        const TFacetPairing<N>& p = d.pairing[f];
        out += eol + "  " + std::to_string(f + 1) + ". ";
        // A facet with no word shows only "no word", with no element and no partner.
        if (p.word.empty()) {
            out += "no word";
            continue;
        }
        out += "(";
        for (std::size_t k = 0; k < p.word.size(); ++k)
            out += (k == 0 ? "" : ", ") + std::to_string(p.word[k] + 1);
        out += ")   " + MatrixText<N>(p.element, Decimal) + "   ";
        // A negative partner prints "unpaired", the facet's own index prints "itself", and any
        // other value is shown from 1, so partner 4 prints "facet 5".
        out += p.partner < 0 ? std::string("unpaired")
               : static_cast<std::size_t>(p.partner) == f
                   ? "itself"
                   : "facet " + std::to_string(p.partner + 1);
    }
    return out;
}

template <int N>
std::string HyperbolicJson(const THyperbolicDomain<N>& d, const std::string& indent) {
    if (!d.hyperbolic) return "";
    const std::string in = indent + "  ";
    std::string out = "{\n";
    out += in + "\"vertex_kinds\": [";
    for (std::size_t r = 0; r < d.kinds.size(); ++r)
        out += std::string(r == 0 ? "" : ", ") + "\"" + KindName(d.kinds[r]) + "\"";
    out += "],\n";
    out += in + "\"finite_volume\": " + (d.finiteVolume ? "true" : "false") + ",\n";
    out += in + "\"" + (N == 4 ? "volume" : "area") +
           "\": " + (d.finiteVolume ? "\"" + VolumeText(d) + "\"" : std::string("null")) + ",\n";
    out += in + "\"unpaired_facets\": " + std::to_string(d.unpaired) + ",\n";
    out += in + "\"facet_pairing\": [";
    for (std::size_t f = 0; f < d.pairing.size(); ++f) {
        const TFacetPairing<N>& p = d.pairing[f];
        out += (f == 0 ? "\n" : ",\n") + in + "  {\"word\": [";
        for (std::size_t k = 0; k < p.word.size(); ++k)
            out += (k == 0 ? "" : ", ") + std::to_string(p.word[k]);
        // Without a word the element is null. A negative partner is null, and any other partner
        // stays 0-based.
        out += "], \"element\": " +
               (p.word.empty() ? std::string("null") : MatrixText<N>(p.element, JsonInteger)) +
               ", \"partner\": " + (p.partner < 0 ? "null" : std::to_string(p.partner)) + "}";
    }
    // An empty pairing closes as "[]" on the same line; otherwise the bracket goes on its own
    // indented line.
    out += (d.pairing.empty() ? "" : "\n" + in) + "]\n" + indent + "}";
    return out;
}

template std::string HyperbolicReportText<4>(const THyperbolicDomain<4>&, bool);
template std::string HyperbolicReportText<3>(const THyperbolicDomain<3>&, bool);
template std::string HyperbolicJson<4>(const THyperbolicDomain<4>&, const std::string&);
template std::string HyperbolicJson<3>(const THyperbolicDomain<3>&, const std::string&);
template THyperbolicDomain<4> DomainOf<4>(const ConeResult03&, const DirichletData03&);
template THyperbolicDomain<3> DomainOf<3>(const ConeResult02&, const DirichletData02&);
template std::string VolumeText<4>(const THyperbolicDomain<4>&);
template std::string VolumeText<3>(const THyperbolicDomain<3>&);

} // namespace pc
