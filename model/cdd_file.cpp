/*
 * Reads and writes cdd-format matrices for cones of R^3 and R^4. ParseCddText turns text into a
 * TCddMatrix of exact integer rows, with a representation and 0-based linearity indices. CddCone
 * then decides whether the rows describe a cone (every row with a leading 0) or a homogenised
 * polyhedron. It strips or keeps that column and splits each linearity row into itself and its
 * negation. For writing, DescribeCone gathers an engine result's facets, rays, lines and equations
 * as primitive integer rows. WriteCddText then emits one H- and one V-representation block.
 * ReadCddFile chains the reading steps and prefixes every error with the path.
 */
#include "model/cdd_file.h"

#include "core/failure.h"
#include "engine/polyhedral_cone.h"
#include "model/document_file.h"

#include <algorithm>
#include <new>
#include <sstream>

namespace pc {

namespace {

// Splits on any whitespace, so runs of spaces or tabs give no empty tokens.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

TPolyError LineError(std::size_t lineIndex, const std::string& problem) {
    return TPolyError("line " + std::to_string(lineIndex + 1) + ": " + problem);
}

// An empty range is false, so "" and a bare "-" are rejected. No sign is accepted here.
bool AllDigits(const std::string& s, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A count or a row index: a non-negative number that fits an int.
bool ParseCount(const std::string& s, int& value) {
    // At most nine digits means at most 999999999, which fits an int, so stoi cannot overflow.
    // "-1" and "1234567890" both fail.
    if (!AllDigits(s, 0, s.size()) || s.size() > 9) return false;
    value = std::stoi(s);
    return true;
}

// An entry: an integer or a fraction p/q, optionally signed; exact, any size.
void ParseEntry(const std::string& tok, std::size_t lineIndex, BigInt& num, BigInt& den) {
    // One leading sign is skipped: "+3/4" gives i = 1. The denominator must be bare digits.
    std::size_t i = (tok[0] == '-' || tok[0] == '+') ? 1 : 0;
    const std::size_t slash = tok.find('/');
    const std::size_t numEnd = slash == std::string::npos ? tok.size() : slash;
    // "3/" fails on an empty denominator, and "1/2/3" fails because '/' is not a digit.
    const bool ok = AllDigits(tok, i, numEnd) &&
                    (slash == std::string::npos || AllDigits(tok, slash + 1, tok.size()));
    if (!ok) throw LineError(lineIndex, "'" + tok + "' is not an integer or a fraction");
    num.AssignDecimal(tok.data() + i, numEnd - i);
    // The magnitude is parsed first, then negated for '-'. A '+' needs nothing.
    if (tok[0] == '-') Neg(num, num);
    if (slash == std::string::npos) {
        // Integers get denominator 1, so ParseRow treats every entry alike.
        den = 1;
        return;
    }
    den.AssignDecimal(tok.data() + slash + 1, tok.size() - slash - 1);
    // "0/5" is accepted as 0, but "5/0" is refused.
    if (den.IsZero()) throw LineError(lineIndex, "zero denominator in '" + tok + "'");
}

// The row with every entry multiplied by the lcm of the denominators.
TIntRow ParseRow(const std::vector<std::string>& toks, std::size_t lineIndex) {
    std::vector<BigInt> nums(toks.size()), dens(toks.size());
    BigInt lcm(1);
    for (std::size_t k = 0; k < toks.size(); ++k) {
        ParseEntry(toks[k], lineIndex, nums[k], dens[k]);
        // For "1/2 2/3 4" the lcm becomes 6.
        if (dens[k] != 1) Lcm(lcm, lcm, dens[k]);
    }
    TIntRow row(toks.size());
    for (std::size_t k = 0; k < toks.size(); ++k) {
        // lcm/den is exact because den divides lcm. Then multiplying by the numerator gives 3, 4
        // and 24 for the example above.
        DivExact(row[k], lcm, dens[k]);
        Mul(row[k], row[k], nums[k]);
    }
    return row;
}

void ParseLinearity(const std::vector<std::string>& toks, std::size_t lineIndex,
                    std::vector<int>& linearity) {
    int k = 0;
    // "linearity 2 1 3" gives k = 2 with exactly four tokens. The rows are stored 0-based as 0 and
    // 2.
    if (toks.size() < 2 || !ParseCount(toks[1], k))
        throw LineError(lineIndex, "'linearity' must be followed by the number of rows");
    if (toks.size() != static_cast<std::size_t>(k) + 2)
        throw LineError(lineIndex, "'linearity " + toks[1] + "' must list " + toks[1] +
                                       " row numbers, it lists " + std::to_string(toks.size() - 2));
    for (std::size_t i = 2; i < toks.size(); ++i) {
        int r = 0;
        // Row numbers are 1-based, so 0 is refused. The upper bound is checked in ParseCddText
        // once the row count is known.
        if (!ParseCount(toks[i], r) || r < 1)
            throw LineError(lineIndex, "'" + toks[i] + "' is not a row number");
        linearity.push_back(r - 1);
    }
}

bool Skipped(const std::string& line, std::vector<std::string>& toks) {
    toks = Tokens(line);
    // Blank lines and lines whose first token starts with '*' are skipped. toks is filled for the
    // caller either way.
    return toks.empty() || toks[0][0] == '*';
}

// Any positive first entry followed by zeros counts, so both (1,0,0,0) and (2,0,0,0) do.
bool IsOriginPoint(const TIntRow& row) {
    if (row[0].Sign() <= 0) return false;
    for (std::size_t k = 1; k < row.size(); ++k)
        if (!row[k].IsZero()) return false;
    return true;
}

// A linearity row stands for both v and −v, pushed in that order.
void AppendWithOpposite(std::vector<TIntRow>& out, TIntRow v, bool linearity) {
    if (linearity) {
        TIntRow neg(v.size());
        for (std::size_t k = 0; k < v.size(); ++k)
            Neg(neg[k], v[k]);
        out.push_back(std::move(v));
        out.push_back(std::move(neg));
    } else {
        out.push_back(std::move(v));
    }
}

// The count is clamped to [0, size]: last = −1 gives 0.
template <int N> int LiveRecords(const ElementArrayN<N>& a) {
    return std::max(0, std::min<int>(a.last + 1, static_cast<int>(a.ee.size())));
}

template <int N> std::vector<TIntRow> RowsOf(const ElementArrayN<N>& a) {
    std::vector<TIntRow> rows;
    for (int i = 0; i < LiveRecords<N>(a); ++i)
        rows.emplace_back(a.ee[i].comps.begin(), a.ee[i].comps.end());
    return rows;
}

void WriteRows(std::ostringstream& out, const char* kind, const std::vector<TIntRow>& rows,
               int linearityRows, int columns) {
    out << kind << "\n";
    if (linearityRows > 0) {
        out << "linearity " << linearityRows;
        // The linearity rows are always the first ones, numbered 1 to n. Callers must put them at
        // the front.
        for (int i = 1; i <= linearityRows; ++i)
            out << ' ' << i;
        out << "\n";
    }
    out << "begin\n " << rows.size() << ' ' << columns << " integer\n";
    for (auto& row : rows) {
        for (auto& x : row)
            out << ' ' << x.ToString();
        out << "\n";
    }
    out << "end\n";
}

// Rows in a file's columns: a cone gets its leading 0, a homogenised cone's
// rows stand as they are.
TIntRow InColumns(const TIntRow& v, TCddConvention convention) {
    // In cone convention a 0 is prepended: (1,2,3) becomes (0,1,2,3).
    if (convention == TCddConvention::Homogenised) return v;
    TIntRow row(v.size() + 1);
    for (std::size_t k = 0; k < v.size(); ++k)
        row[k + 1] = v[k];
    return row;
}

} // namespace

TCddMatrix ParseCddText(const std::string& text, TCddRepresentation fallback) {
    const std::vector<std::string> lines = SplitFileLines(text);
    TCddMatrix m;
    bool namedRepresentation = false;
    std::vector<std::string> toks;
    std::size_t i = 0;
    // Before 'begin' only representation names and linearity lines matter. Any other keyword is
    // ignored.
    for (; i < lines.size(); ++i) {
        if (Skipped(lines[i], toks)) continue;
        if (toks[0] == "begin") break;
        if (toks[0] == "H-representation" || toks[0] == "V-representation") {
            m.representation = toks[0][0] == 'H' ? TCddRepresentation::H : TCddRepresentation::V;
            namedRepresentation = true;
        } else if (toks[0] == "linearity") {
            ParseLinearity(toks, i, m.linearity);
        }
    }
    if (!namedRepresentation) m.representation = fallback;
    // Running off the end means no 'begin' was ever found.
    if (i == lines.size()) throw TPolyError("no 'begin' line: not a cdd file, or a truncated one");

    std::size_t header = i + 1;
    while (header < lines.size() && Skipped(lines[header], toks))
        ++header;
    int rowCount = 0;
    if (header == lines.size()) throw LineError(i, "the file ends after 'begin' (truncated?)");
    // "8 4 integer" gives 8 rows and 4 columns. Tokens after the third are ignored.
    if (toks.size() < 3 || !ParseCount(toks[0], rowCount) || !ParseCount(toks[1], m.columns))
        throw LineError(header, "expected the number of rows, the number of columns and the "
                                "number type after 'begin', found '" +
                                    lines[header] + "'");
    if (toks[2] == "real")
        throw LineError(header, "number type 'real' is not exact; write the entries as "
                                "integers or fractions (type 'integer' or 'rational')");
    if (toks[2] != "integer" && toks[2] != "rational")
        throw LineError(header,
                        "unknown number type '" + toks[2] + "' (expected 'integer' or 'rational')");
    // At least one column guarantees that row[0] exists in CddCone.
    if (m.columns < 1) throw LineError(header, "a cdd file has at least one column");

    std::size_t j = header + 1;
    // Exactly rowCount rows are read, and comment lines between them are allowed.
    for (int r = 0; r < rowCount; ++r) {
        while (j < lines.size() && Skipped(lines[j], toks))
            ++j;
        if (j == lines.size())
            throw TPolyError("the file ends after " + std::to_string(r) + " of " +
                             std::to_string(rowCount) + " rows (truncated?)");
        if (toks[0] == "end")
            throw LineError(j, "'end' after " + std::to_string(r) + " rows; the file declares " +
                                   std::to_string(rowCount));
        if (toks.size() != static_cast<std::size_t>(m.columns))
            throw LineError(j, "row " + std::to_string(r + 1) + " has " +
                                   std::to_string(toks.size()) + " entries, expected " +
                                   std::to_string(m.columns));
        m.rows.push_back(ParseRow(toks, j));
        ++j;
    }
    while (j < lines.size() && Skipped(lines[j], toks))
        ++j;
    if (j == lines.size()) throw TPolyError("no 'end' line after the rows (truncated?)");
    if (toks[0] != "end")
        throw LineError(j, "expected 'end' after " + std::to_string(rowCount) + " rows, found '" +
                               lines[j] + "'");
    // Linearity lines after 'end' are accepted too.
    for (++j; j < lines.size(); ++j)
        if (!Skipped(lines[j], toks) && toks[0] == "linearity")
            ParseLinearity(toks, j, m.linearity);

    // Sorting and removing duplicates merges repeated lines, so only the largest index needs the
    // bounds check.
    std::sort(m.linearity.begin(), m.linearity.end());
    m.linearity.erase(std::unique(m.linearity.begin(), m.linearity.end()), m.linearity.end());
    if (!m.linearity.empty() && m.linearity.back() >= rowCount)
        throw TPolyError("linearity names row " + std::to_string(m.linearity.back() + 1) +
                         ", but the file has " + std::to_string(rowCount) + " rows");
    return m;
}

TCddCone CddCone(const TCddMatrix& m) {
    // Every index is below rows.size(), as ParseCddText checked.
    std::vector<bool> isLinearity(m.rows.size(), false);
    for (int r : m.linearity)
        isLinearity[r] = true;
    const bool v = m.representation == TCddRepresentation::V;

    // Without rows, as for cddlib, an H-representation is the whole space and
    // a V-representation the empty set (here the cone {0}). Three columns can
    // only be the homogenisation, of a polyhedron of R^2.
    bool cone = !m.rows.empty() || m.columns != 3;
    // No rows with 4 columns gives a cone with n = 3. No rows with 3 columns gives a homogenised
    // reading with n = 3. A row with a nonzero first entry ends the cone reading, except for an
    // origin point in a V-representation that is not a linearity row.
    for (std::size_t r = 0; r < m.rows.size() && cone; ++r)
        cone = m.rows[r][0].IsZero() || (v && !isLinearity[r] && IsOriginPoint(m.rows[r]));

    TCddCone out;
    out.representation = m.representation;
    out.convention = cone ? TCddConvention::Cone : TCddConvention::Homogenised;
    // The cone reading drops the leading column.
    out.n = cone ? m.columns - 1 : m.columns;
    if (out.n != 3 && out.n != 4)
        throw TPolyError(std::to_string(m.columns) +
                         " columns: Polycone reads 3 or 4 columns, or 4 or 5 when the "
                         "first entry of every row is 0 (cones of R^3 and R^4)");
    for (std::size_t r = 0; r < m.rows.size(); ++r) {
        // Origin points only mark the apex, so they give no vector.
        if (cone && !m.rows[r][0].IsZero()) continue; // the origin point of a cone
        TIntRow vec = cone ? TIntRow(m.rows[r].begin() + 1, m.rows[r].end()) : m.rows[r];
        AppendWithOpposite(out.vectors, std::move(vec), isLinearity[r]);
    }
    // A homogenised H-representation gets the extra 1-form (1, 0, …), that is x0 ≥ 0.
    if (!cone && !v) {
        TIntRow x0(out.n);
        x0[0] = 1;
        out.vectors.push_back(std::move(x0));
    }
    // Only the origin point, or no row at all: the zero vector, which is the
    // cone {0} as a ray and the whole space as a 1-form.
    if (out.vectors.empty()) out.vectors.emplace_back(out.n);
    return out;
}

TCddCone ReadCddFile(const std::string& path) {
    // The name decides only when the file names no representation: ".ext" means V, anything else
    // means H.
    const bool ext = path.size() >= 4 && path.compare(path.size() - 4, 4, ".ext") == 0;
    try {
        return CddCone(
            ParseCddText(ReadFileBytes(path), ext ? TCddRepresentation::V : TCddRepresentation::H));
    } catch (const TPolyError& e) {
        // The path is put in front of the line-numbered message.
        throw TPolyError(path + ": " + e.what());
    }
}

// Every entry is divided by the gcd of all of them: (4,−6,2) becomes (2,−3,1). A zero row, and a
// row whose gcd is already 1, stay as they are.
void MakePrimitive(TIntRow& row) {
    BigInt g;
    for (auto& x : row)
        Gcd(g, g, x);
    if (g.IsZero() || g == 1) return;
    for (auto& x : row)
        DivExact(x, x, g);
}

template <int N> TConeDescription DescribeCone(const ConeResult<N>& r) {
    // For a Parametric input, lines and equations swap roles below.
    const bool dual = r.iType == InputType::Parametric;
    // The engine's linearity space: co-basis rows of the inactive coordinates.
    // The equations of its span: basis rows of active coordinates that got no
    // skeleton ray; a cone whose section spans the quotient (pDim = d) has none,
    // and its flags may be unset because the skeleton step did not run.
    std::vector<TIntRow> linearity, equations;
    for (int j = 0; j < N; ++j) {
        if (!r.actCrd[j])
            linearity.emplace_back(r.coBasis[j].begin(), r.coBasis[j].end());
        else if (r.pDim < r.d && !r.actSkelCrd[j])
            equations.emplace_back(r.basis[j].begin(), r.basis[j].end());
    }
    TConeDescription c;
    c.n = N;
    c.facets = RowsOf<N>(r.ineqs);
    c.rays = RowsOf<N>(r.rays);
    // The two lists are moved out, so each is used once.
    c.lines = dual ? std::move(equations) : std::move(linearity);
    c.equations = dual ? std::move(linearity) : std::move(equations);
    // Every output row is made primitive.
    for (auto* list : {&c.facets, &c.rays, &c.lines, &c.equations})
        for (auto& row : *list)
            MakePrimitive(row);
    return c;
}

template <int N> TConeDescription DescribeCone(const PolyhedralCone<N>& e) {
    ConeResult<N> r;
    // The input type follows implic, so DescribeCone's dual reading matches how the engine holds
    // the cone.
    r.CopyFrom(e, e.implic ? InputType::Hyperplanes : InputType::Parametric);
    return DescribeCone<N>(r);
}

std::string WriteCddText(const TConeDescription& cone, TCddConvention convention) {
    const bool homogenised = convention == TCddConvention::Homogenised;
    const int columns = homogenised ? cone.n : cone.n + 1;
    std::ostringstream out;

    // Equations come first so that they are exactly the linearity rows 1 to k.
    std::vector<TIntRow> h;
    for (auto& e : cone.equations)
        h.push_back(InColumns(e, convention));
    for (auto& f : cone.facets)
        h.push_back(InColumns(f, convention));
    WriteRows(out, "H-representation", h, static_cast<int>(cone.equations.size()), columns);

    // A homogenised cone inside x0 = 0 has no point at x0 = 1: the polyhedron is empty.
    bool empty = homogenised;
    // Any ray or line with a nonzero x0 makes the polyhedron nonempty.
    for (auto* list : {&cone.rays, &cone.lines})
        for (auto& row : *list)
            if (!row[0].IsZero()) empty = false;
    std::vector<TIntRow> v;
    int lineRows = 0;
    if (!empty) {
        for (auto& l : cone.lines)
            v.push_back(InColumns(l, convention));
        // lineRows counts only the lines, which lead the block.
        lineRows = static_cast<int>(v.size());
        // In cone convention the origin point (1, 0, …) follows the lines, and the rays follow it
        // as directions with leading 0.
        if (!homogenised) {
            TIntRow origin(columns);
            origin[0] = 1;
            v.push_back(std::move(origin));
        }
        for (auto& r : cone.rays)
            v.push_back(InColumns(r, convention));
    }
    // An empty polyhedron writes "begin" with 0 rows.
    WriteRows(out, "V-representation", v, lineRows, columns);
    // A string stream that cannot grow sets badbit and keeps what it had:
    // half a number must not pass for the representations.
    if (!out) throw std::bad_alloc();
    return out.str();
}

// Explicit instantiations let other files link against these templates.
template TConeDescription DescribeCone<4>(const ConeResult<4>&);
template TConeDescription DescribeCone<3>(const ConeResult<3>&);
template TConeDescription DescribeCone<4>(const PolyhedralCone<4>&);
template TConeDescription DescribeCone<3>(const PolyhedralCone<3>&);

} // namespace pc
