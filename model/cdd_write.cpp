// Writing cdd files: a cone's description, and the H- and V-representations
// of a result as cddlib and lrs read them.

#include "model/cdd_file.h"

#include "core/text_sink.h"
#include "core/utilities.h"

#include <algorithm>

namespace pc {

namespace {

template <int N> int LiveRecords(const ElementArrayN<N>& a) {
    return std::max(0, std::min<int>(a.last + 1, static_cast<int>(a.ee.size())));
}

template <int N> std::vector<TIntRow> RowsOf(const ElementArrayN<N>& a) {
    std::vector<TIntRow> rows;
    for (int i = 0; i < LiveRecords<N>(a); ++i)
        rows.emplace_back(a.ee[i].comps.begin(), a.ee[i].comps.end());
    return rows;
}

void MakePrimitive(BigInt* row, std::size_t n) {
    BigInt g;
    for (std::size_t k = 0; k < n && g != 1; ++k)
        Gcd(g, g, row[k]);
    if (g.IsZero() || g == 1) return;
    for (std::size_t k = 0; k < n; ++k)
        DivExact(row[k], row[k], g);
}

// A row in the file's columns: a cone's vector gets its leading 0.
void PutRow(TTextSink& s, const BigInt* row, std::size_t n, bool cone) {
    if (cone) s.Put(" 0");
    for (std::size_t k = 0; k < n; ++k) {
        s.Put(" ");
        s.Put(row[k]);
    }
    s.Put("\n");
}

// Rows already primitive (a description's), or records made primitive here.
std::size_t RowCount(const std::vector<TIntRow>& rows) {
    return rows.size();
}
template <int N> std::size_t RowCount(const ElementArrayN<N>& a) {
    return static_cast<std::size_t>(LiveRecords<N>(a));
}

void PutRows(TTextSink& s, const std::vector<TIntRow>& rows, bool cone) {
    for (auto& row : rows)
        PutRow(s, row.data(), row.size(), cone);
}
// Most records are primitive already (every ray the engine made): a record
// is copied only to be divided.
template <int N> void PutRows(TTextSink& s, const ElementArrayN<N>& a, bool cone) {
    BigInt g;
    VectBIN<N> row;
    for (int i = 0; i < LiveRecords<N>(a); ++i) {
        const VectBIN<N>& comps = a.ee[i].comps;
        GcdOfVectBI<N>(comps, g);
        if (g.IsZero() || g == 1) {
            PutRow(s, comps.data(), N, cone);
            continue;
        }
        for (int k = 0; k < N; ++k)
            DivExact(row[k], comps[k], g);
        PutRow(s, row.data(), N, cone);
    }
}

bool AnyFirstNonzero(const std::vector<TIntRow>& rows) {
    for (auto& row : rows)
        if (!row[0].IsZero()) return true;
    return false;
}
template <int N> bool AnyFirstNonzero(const ElementArrayN<N>& a) {
    for (int i = 0; i < LiveRecords<N>(a); ++i)
        if (!a.ee[i].comps[0].IsZero()) return true;
    return false;
}

void PutHeader(TTextSink& s, const char* kind, std::size_t linearityRows, std::size_t rows,
               int columns) {
    s.Put(kind);
    s.Put("\n");
    if (linearityRows > 0) {
        s.Put("linearity " + std::to_string(linearityRows));
        for (std::size_t i = 1; i <= linearityRows; ++i)
            s.Put(" " + std::to_string(i));
        s.Put("\n");
    }
    s.Put("begin\n " + std::to_string(rows) + ' ' + std::to_string(columns) + " integer\n");
}

// `spanned` holds the equations and the lines; the facets and the rays come
// from `facets` and `rays`.
template <class Facets, class Rays>
void PutCdd(TTextSink& s, const TConeDescription& spanned, const Facets& facets, const Rays& rays,
            TCddConvention convention, TCddParts parts) {
    const bool homogenised = convention == TCddConvention::Homogenised;
    const bool cone = !homogenised;
    const int columns = homogenised ? spanned.n : spanned.n + 1;

    if (parts != TCddParts::V) {
        PutHeader(s, "H-representation", spanned.equations.size(),
                  spanned.equations.size() + RowCount(facets), columns);
        PutRows(s, spanned.equations, cone);
        PutRows(s, facets, cone);
        s.Put("end\n");
    }
    if (parts == TCddParts::H) return;

    // A homogenised cone inside x0 = 0 has no point at x0 = 1: the polyhedron is empty.
    const bool empty = homogenised && !AnyFirstNonzero(rays) && !AnyFirstNonzero(spanned.lines);
    if (empty) {
        PutHeader(s, "V-representation", 0, 0, columns);
    } else {
        PutHeader(s, "V-representation", spanned.lines.size(),
                  spanned.lines.size() + (cone ? 1 : 0) + RowCount(rays), columns);
        PutRows(s, spanned.lines, cone);
        if (cone) {
            s.Put(" 1");
            for (int k = 0; k < spanned.n; ++k)
                s.Put(" 0");
            s.Put("\n");
        }
        PutRows(s, rays, cone);
    }
    s.Put("end\n");
}

template <class Facets, class Rays>
std::string ComposeCdd(const TConeDescription& spanned, const Facets& facets, const Rays& rays,
                       TCddConvention convention, TCddParts parts) {
    // Measured first, then written into a string of that size: at a million
    // rows the text is never held twice, and the rows are made in turn
    // instead of as a list of their own.
    return ComposeText([&](TTextSink& s) { PutCdd(s, spanned, facets, rays, convention, parts); });
}

} // namespace

// Rows in a file's columns: a cone gets its leading 0, a homogenised cone's
// rows stand as they are.
TIntRow InCddColumns(const TIntRow& v, TCddConvention convention) {
    if (convention == TCddConvention::Homogenised) return v;
    TIntRow row(v.size() + 1);
    for (std::size_t k = 0; k < v.size(); ++k)
        row[k + 1] = v[k];
    return row;
}

void MakePrimitive(TIntRow& row) {
    MakePrimitive(row.data(), row.size());
}

namespace {

// The description without its facets and rays: the linearity space and the
// span's equations, both small.
template <int N> TConeDescription DescribeSpan(const ConeResult<N>& r) {
    const ConeShape<N> shape = ShapeOf<N>(r);
    TConeDescription c;
    c.n = N;
    for (const VectBIN<N>& v : shape.linearity)
        c.lines.emplace_back(v.begin(), v.end());
    for (const VectBIN<N>& v : shape.equations)
        c.equations.emplace_back(v.begin(), v.end());
    return c;
}

} // namespace

template <int N> TConeDescription DescribeCone(const ConeResult<N>& r) {
    TConeDescription c = DescribeSpan<N>(r);
    c.facets = RowsOf<N>(r.ineqs);
    c.rays = RowsOf<N>(r.rays);
    for (auto* list : {&c.facets, &c.rays})
        for (auto& row : *list)
            MakePrimitive(row);
    return c;
}

std::string WriteCddText(const TConeDescription& cone, TCddConvention convention) {
    return ComposeCdd(cone, cone.facets, cone.rays, convention, TCddParts::Both);
}

std::string WriteIneText(const TConeDescription& cone, TCddConvention convention) {
    return ComposeCdd(cone, cone.facets, cone.rays, convention, TCddParts::H);
}

std::string WriteExtText(const TConeDescription& cone, TCddConvention convention) {
    return ComposeCdd(cone, cone.facets, cone.rays, convention, TCddParts::V);
}

template <int N> std::string WriteCddText(const ConeResult<N>& result, TCddConvention convention) {
    return ComposeCdd(DescribeSpan<N>(result), result.ineqs, result.rays, convention,
                      TCddParts::Both);
}

template <int N> std::string WriteIneText(const ConeResult<N>& result, TCddConvention convention) {
    return ComposeCdd(DescribeSpan<N>(result), result.ineqs, result.rays, convention, TCddParts::H);
}

template <int N> std::string WriteExtText(const ConeResult<N>& result, TCddConvention convention) {
    return ComposeCdd(DescribeSpan<N>(result), result.ineqs, result.rays, convention, TCddParts::V);
}

template <int N>
void PutCddText(TTextSink& sink, const ConeResult<N>& result, TCddConvention convention,
                TCddParts parts) {
    PutCdd(sink, DescribeSpan<N>(result), result.ineqs, result.rays, convention, parts);
    sink.Finish();
}

template TConeDescription DescribeCone<4>(const ConeResult<4>&);
template TConeDescription DescribeCone<3>(const ConeResult<3>&);
template std::string WriteCddText<4>(const ConeResult<4>&, TCddConvention);
template std::string WriteCddText<3>(const ConeResult<3>&, TCddConvention);
template std::string WriteIneText<4>(const ConeResult<4>&, TCddConvention);
template std::string WriteIneText<3>(const ConeResult<3>&, TCddConvention);
template std::string WriteExtText<4>(const ConeResult<4>&, TCddConvention);
template std::string WriteExtText<3>(const ConeResult<3>&, TCddConvention);

template void PutCddText<4>(TTextSink&, const ConeResult<4>&, TCddConvention, TCddParts);
template void PutCddText<3>(TTextSink&, const ConeResult<3>&, TCddConvention, TCddParts);

} // namespace pc
