// The `polycone` Python module's compiled part, `polycone._polycone`: the
// engines and the Dirichlet drivers of libpolycone behind a `Cone` class and
// a `dirichlet` function. python/polycone/__init__.py gathers it with what is
// easier said in Python.
//
// Numbers cross the border exactly. Python ints of any size go as machine
// words or as hexadecimal digit strings (linear time on both sides; decimal
// conversion is quadratic in CPython); fractions and strings of fractions
// are cleared of denominators row by row, as a cdd file's rows are. Floats
// are refused.
//
// A computation runs without the GIL. The engine's message hook (every 1024
// constraints, 256 in R^3) takes the GIL back for a moment to run Python's
// signal handlers, so that Ctrl-C sets the engine's stop flag and the call
// ends with KeyboardInterrupt; a Dirichlet computation is polled the same way
// while its workers run.
//
// What only some callers read is computed on first use: the facets' rays in
// cyclic order and the edges (the polytope's extraction), the report.

#include "core/failure.h"
#include "core/memory.h"
#include "core/reader.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_data.h"
#include "dirichlet/hyperbolic.h"
#include "engine/cone_result.h"
#include "model/cdd_file.h"
#include "model/cdd_lp.h"
#include "model/document_file.h"
#include "model/extraction.h"
#include "model/input_file.h"
#include "polycone/compute.h"
#include "render/bitmap32.h"
#include "render/png_file.h"
#include "render/render_surface.h"
#include "report/after_computing.h"
#include "report/hyperbolic_text.h"
#include "report/json_text.h"
#include "report/mesh_file.h"
#include "report/report.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace py = pybind11;

namespace pc {

namespace {

// ---- numbers --------------------------------------------------------------------------------

py::object ToPython(const BigInt& x) {
    // reinterpret_steal takes over the new reference returned by PyLong_FromLong, so it is neither
    // leaked nor counted twice.
    if (x.FitsLong()) return py::reinterpret_steal<py::object>(PyLong_FromLong(x.ToLong()));
    // mpz_sizeinbase may overstate the digit count by one; the two extra bytes hold a minus sign
    // and the terminating zero, and any unused zeros at the end cut the string short for c_str().
    std::string digits(mpz_sizeinbase(x.mpz(), 16) + 2, '\0');
    mpz_get_str(digits.data(), 16, x.mpz());
    // The base is given as 16, so the digits need no 0x prefix; a leading minus is accepted.
    PyObject* value = PyLong_FromString(digits.c_str(), nullptr, 16);
    // A null return means Python has set an exception, which error_already_set carries to the
    // caller.
    if (value == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(value);
}

py::object FractionToPython(const BigInt& p, const BigInt& q) {
    // fractions is imported on each call; Fraction reduces p/q itself, so (4, 6) gives Fraction(2,
    // 3).
    return py::module_::import("fractions").attr("Fraction")(ToPython(p), ToPython(q));
}

// Any object with __index__ (int, bool, numpy and SageMath integers).
BigInt FromPython(py::handle h) {
    // PyNumber_Index accepts objects with __index__, returns a Python int, and raises TypeError
    // for others such as floats or Fractions.
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(h.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    // Fast path: overflow stays 0 when the value fits a C long.
    const long small = PyLong_AsLongAndOverflow(index.ptr(), &overflow);
    if (overflow == 0) {
        // -1 is both a valid value and the error return, so PyErr_Occurred tells them apart.
        if (small == -1 && PyErr_Occurred()) throw py::error_already_set();
        return BigInt(small);
    }
    // Larger values pass through hexadecimal text: -255 would read "-0xff", the erase leaves "ff",
    // and the value is negated after parsing.
    py::object text = py::reinterpret_steal<py::object>(PyNumber_ToBase(index.ptr(), 16));
    if (!text) throw py::error_already_set();
    std::string s = text.cast<std::string>(); // "0x…" or "-0x…"
    const bool negative = s[0] == '-';
    s.erase(0, negative ? 3 : 2);
    BigInt v;
    mpz_set_str(v.mpz(), s.c_str(), 16);
    if (negative) mpz_neg(v.mpz(), v.mpz());
    return v;
}

// p/q with q > 0.
struct TRational {
    BigInt p;
    // q defaults to 1, so an integer entry needs only p.
    BigInt q{1};
};

bool AllDigits(const std::string& s) {
    // The empty string is not all digits, so "", a bare "-" and "/" or "3/" are refused by
    // ParseRational.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "12", "-3", "+4/6", spaces around: a cdd file's numbers.
std::optional<TRational> ParseRational(std::string s) {
    // Only spaces and tabs are trimmed; a string holding nothing else has no number.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    // find_last_not_of counts from the start of the untrimmed string, hence the subtraction of
    // first.
    s = s.substr(first, s.find_last_not_of(" \t") + 1 - first);
    // The sign is read before it is erased; a '+' is simply dropped.
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+') s.erase(0, 1);
    const auto slash = s.find('/');
    const std::string p = s.substr(0, slash);
    // Without a slash, substr(0, npos) takes the whole string as numerator, and the denominator is
    // "1".
    const std::string q = slash == std::string::npos ? "1" : s.substr(slash + 1);
    // Only digits after one sign: "- 3", "3.5", "1e3" and a signed denominator such as "3/-2" are
    // refused.
    if (!AllDigits(p) || !AllDigits(q)) return std::nullopt;
    TRational r;
    // A zero denominator still parses here; EntryFromPython refuses it.
    mpz_set_str(r.p.mpz(), p.c_str(), 10);
    mpz_set_str(r.q.mpz(), q.c_str(), 10);
    // The sign goes on the numerator and the denominator stays positive: "-4/6" gives p = -4, q =
    // 6, not reduced.
    if (negative) Neg(r.p, r.p);
    return r;
}

// An entry of a row: an integer, a rational (fractions.Fraction, or anything
// with integer numerator and denominator) or a string of either. A float is
// refused, since it stands for a binary fraction near the number meant.
TRational EntryFromPython(py::handle h, const std::string& where) {
    PyObject* o = h.ptr();
    // Integers of every kind come first, so an int, which also has numerator and denominator, is
    // not read as a fraction; bool counts as an integer, and the float check keeps any float off
    // this path.
    if (!PyFloat_Check(o) && PyIndex_Check(o)) return {FromPython(h), BigInt(1)};
    TRational r;
    // A str is parsed as text; a refusal names the entry and shows its repr.
    if (py::isinstance<py::str>(h)) {
        const std::optional<TRational> parsed = ParseRational(h.cast<std::string>());
        if (!parsed)
            throw py::value_error(where + ": " + py::repr(h).cast<std::string>() +
                                  " is no integer or fraction such as '-3' or '7/2'");
        r = *parsed;
    } else if (!PyFloat_Check(o) && py::hasattr(h, "numerator") && py::hasattr(h, "denominator")) {
        r.p = FromPython(h.attr("numerator"));
        r.q = FromPython(h.attr("denominator"));
    } else if (PyFloat_Check(o) || PyNumber_Check(o)) {
        throw py::type_error(
            where + ": " + py::repr(h).cast<std::string>() +
            " is a float, which holds only a binary approximation of the number meant (0.1 is "
            "not 1/10), and Polycone computes exactly: give an int, a fractions.Fraction or a "
            "string such as '1/10'");
    } else {
        throw py::type_error(where + ": " + py::repr(h).cast<std::string>() +
                             " is not a number (an int, a fractions.Fraction or a string such "
                             "as '1/10')");
    }
    // A zero denominator can come from a string such as "1/0" or from an object's denominator
    // attribute.
    if (r.q.IsZero()) throw py::value_error(where + ": a fraction with denominator 0");
    // Negating both keeps the value and makes q positive: (3, -2) becomes (-3, 2).
    if (r.q.Sign() < 0) {
        Neg(r.p, r.p);
        Neg(r.q, r.q);
    }
    return r;
}

template <class Row> py::tuple RowToPython(const Row& row) {
    // Every entry becomes an exact Python int, whatever the row's container.
    py::tuple t(row.size());
    for (std::size_t k = 0; k < row.size(); ++k)
        t[k] = ToPython(row[k]);
    return t;
}

py::list RowsToPython(const std::vector<TIntRow>& rows) {
    py::list out;
    for (const TIntRow& row : rows)
        out.append(RowToPython(row));
    return out;
}

std::vector<py::object> Items(py::handle sequence, const std::string& what) {
    std::vector<py::object> items;
    // str and bytes are iterable, so they are refused by name; otherwise "123" would read as the
    // three entries 1, 2 and 3.
    if (py::isinstance<py::str>(sequence) || py::isinstance<py::bytes>(sequence))
        throw py::type_error(what + " must be a sequence of numbers, not a string");
    // py::iter raises TypeError for non-iterables; a generator is consumed once into the vector.
    for (py::handle item : py::iter(sequence))
        items.push_back(py::reinterpret_borrow<py::object>(item));
    return items;
}

// A row of numbers, multiplied by the least common multiple of its
// denominators (returned in scale): the same half-space, point or ray.
TIntRow RowFromItems(const std::vector<py::object>& items, const std::string& what,
                     BigInt* scale = nullptr, int firstEntry = 1) {
    std::vector<TRational> entries;
    entries.reserve(items.size());
    // lcm starts at 1 and changes only for denominators other than 1.
    BigInt lcm(1);
    for (std::size_t k = 0; k < items.size(); ++k) {
        entries.push_back(EntryFromPython(
            items[k], what + ", entry " + std::to_string(static_cast<int>(k) + firstEntry)));
        const BigInt& q = entries.back().q;
        if (q == 1) continue;
        BigInt g;
        // lcm := lcm · q / gcd(lcm, q): entries 1/2, 2/3, 5 take it from 1 to 2 to 6, and the row
        // becomes (3, 4, 30).
        Gcd(g, lcm, q);
        BigInt factor;
        DivExact(factor, q, g);
        lcm *= factor;
    }
    TIntRow row(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].q == 1) {
            // An integer entry is moved when there is nothing to scale, otherwise multiplied by
            // the whole lcm.
            row[k] = lcm == 1 ? std::move(entries[k].p) : entries[k].p * lcm;
            continue;
        }
        BigInt factor;
        // lcm is a multiple of every denominator, so this division is exact.
        DivExact(factor, lcm, entries[k].q);
        row[k] = entries[k].p * factor;
    }
    // Optimize keeps this factor in its objective's scale.
    if (scale) *scale = std::move(lcm);
    return row;
}

template <int N>
VectBIN<N> VectorFromItems(const std::vector<py::object>& items, const std::string& what) {
    // Matrices and base points take integers only, through FromPython, so a Fraction or a string
    // is refused here.
    if (static_cast<int>(items.size()) != N)
        throw py::value_error(what + " has " + std::to_string(items.size()) + " entries, not " +
                              std::to_string(N));
    VectBIN<N> v;
    for (int k = 0; k < N; ++k)
        v[k] = FromPython(items[k]);
    return v;
}

template <int N> VectBIN<N> VectorFromPython(py::handle row, const std::string& what) {
    return VectorFromItems<N>(Items(row, what), what);
}

template <int N> MatrixBIN<N> MatrixFromPython(py::handle rows, const std::string& what) {
    const std::vector<py::object> items = Items(rows, what);
    if (static_cast<int>(items.size()) != N)
        throw py::value_error(what + " has " + std::to_string(items.size()) + " rows, not " +
                              std::to_string(N));
    MatrixBIN<N> m;
    for (int r = 0; r < N; ++r)
        m[r] = VectorFromPython<N>(items[r], what + ", row " + std::to_string(r + 1) + ",");
    return m;
}

// The rows of one argument, all of `size` entries; a size of 0 is set by the
// first row (or by the second extent of a numpy array, which has no row).
// With a lead, every row gets that entry first, before the denominators are
// cleared (a point's 1 of the homogenisation).
std::vector<TIntRow> RowsFromPython(const py::object& rows, const std::string& name,
                                    std::size_t& size, std::optional<long> lead = std::nullopt) {
    // A 2-dimensional array fixes the row length even without rows, so an empty array of shape (0,
    // 3) still gives a cone of R^3.
    if (size == 0 && py::hasattr(rows, "shape")) {
        const py::tuple shape = rows.attr("shape");
        if (shape.size() == 2) size = shape[1].cast<std::size_t>();
    }
    std::vector<TIntRow> out;
    for (const py::object& row : Items(rows, name)) {
        // Rows are numbered from 1 in messages.
        const std::string what = name + ": row " + std::to_string(out.size() + 1);
        const std::vector<py::object> items = Items(row, what);
        // size is shared by reference across the calls of one constructor, so every argument must
        // use the length of the first row read.
        if (size == 0) size = items.size();
        if (items.size() != size)
            throw py::value_error(what + " has " + std::to_string(items.size()) + " entries, not " +
                                  std::to_string(size));
        if (!lead) {
            out.push_back(RowFromItems(items, what));
            continue;
        }
        // The lead is prepended as a Python int, so it goes through the same clearing of
        // denominators: point (0, '1/2', 0) becomes (1, 0, 1/2, 0) and then (2, 0, 1, 0).
        std::vector<py::object> led{py::int_(*lead)};
        led.insert(led.end(), items.begin(), items.end());
        // firstEntry 0 numbers the lead as entry 0, so the user's entries keep their numbers from
        // 1 in messages.
        out.push_back(RowFromItems(led, what, nullptr, 0));
    }
    return out;
}

// ---- interrupts -----------------------------------------------------------------------------

// Runs Python's signal handlers from a thread that released the GIL. A handler
// that raises (SIGINT: KeyboardInterrupt) leaves its exception set and the stop
// flag raised; the caller re-raises it once it holds the GIL again.
class TInterruptPoll {
  public:
    void operator()() {
        // Once stopped, later polls return at once without the GIL, so the exception of the first
        // raising handler stays the pending one.
        if (stop.load()) return;
        // The GIL is held only for the signal check; the computation keeps running on its own
        // threads meanwhile.
        py::gil_scoped_acquire acquire;
        // PyErr_CheckSignals returns -1 with an exception set when a handler raised; the flag then
        // makes the computation end with "Terminated by user".
        if (PyErr_CheckSignals() != 0) stop.store(true);
    }
    // With the GIL held, after the computation.
    void RaiseIfInterrupted() const {
        // A raised flag with no Python exception pending raises nothing here, leaving the
        // computation's own failure to be reported.
        if (stop.load() && PyErr_Occurred()) throw py::error_already_set();
    }
    // Atomic because this poll sets it while the computation reads it.
    std::atomic<bool> stop{false};
};

// ---- the result -------------------------------------------------------------------------------

// The canonical double description, the same for every input of the same
// cone: the equations of the span in reduced row echelon form, each row
// primitive with a positive pivot, and the facets reduced modulo them (zero
// at the pivots, primitive), sorted. Facets of a cone are unique up to
// positive scaling and the equations of its span.
struct TCanonical {
    int n = 0;
    // The TCddConvention as an int, so a cone and a homogenised polyhedron with the same rows
    // never compare equal.
    int convention = 0;
    std::vector<TIntRow> equations;
    std::vector<TIntRow> facets;
    bool operator==(const TCanonical&) const = default;
};

bool RowLess(const TIntRow& a, const TIntRow& b) {
    // Lexicographic by Compare; when one row is a prefix of the other, the shorter sorts first.
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (const int c = Compare(a[k], b[k]); c != 0) return c < 0;
    return a.size() < b.size();
}

// row := row * e[pivot] - e * row[pivot], made primitive (e[pivot] > 0).
void Eliminate(TIntRow& row, const TIntRow& e, std::size_t pivot) {
    // A row already zero at the pivot is left untouched, not even made primitive.
    if (row[pivot].IsZero()) return;
    const BigInt factor = row[pivot];
    for (std::size_t k = 0; k < row.size(); ++k) {
        // Multiplying by e[pivot] > 0 keeps the row's sign, so a facet's half-space is kept, and
        // subtracting a multiple of an equation changes nothing on the span. Row (2, 3), e (1, 1)
        // and pivot 0 give (0, 1).
        row[k] *= e[pivot];
        SubMul(row[k], e[k], factor);
    }
    MakePrimitive(row);
}

TCanonical Canonical(TConeDescription c, TCddConvention convention) {
    TCanonical out;
    out.n = c.n;
    out.convention = static_cast<int>(convention);
    std::vector<TIntRow>& e = c.equations;
    std::vector<std::size_t> pivots;
    std::size_t done = 0;
    // Gauss–Jordan elimination over the integers, one column at a time, until every equation has a
    // pivot; a column that is zero in all remaining rows is skipped.
    for (std::size_t col = 0; col < static_cast<std::size_t>(c.n) && done < e.size(); ++col) {
        std::size_t r = done;
        while (r < e.size() && e[r][col].IsZero())
            ++r;
        if (r == e.size()) continue;
        // Moving the first remaining row with a nonzero entry up keeps the earlier pivot rows in
        // place.
        std::swap(e[done], e[r]);
        // An equation holds with either sign, so it is negated freely to make the pivot positive.
        if (e[done][col].Sign() < 0)
            for (auto& x : e[done])
                Neg(x, x);
        MakePrimitive(e[done]);
        // All other rows, above and below, are cleared in this column, which gives the reduced
        // form.
        for (std::size_t i = 0; i < e.size(); ++i)
            if (i != done) Eliminate(e[i], e[done], col);
        pivots.push_back(col);
        ++done;
    }
    // Rows past done are zero in every column by now: dependent equations, dropped.
    e.resize(done);
    for (TIntRow& f : c.facets) {
        // Each facet is cleared at every pivot column; e[i] is zero at the other pivots, so later
        // steps do not undo earlier ones.
        for (std::size_t i = 0; i < e.size(); ++i)
            Eliminate(f, e[i], pivots[i]);
        // Facets that were already zero at every pivot were left as they were by Eliminate, so
        // they are made primitive here.
        MakePrimitive(f);
    }
    // Sorting removes the dependence on the engine's order of facets.
    std::sort(c.facets.begin(), c.facets.end(), RowLess);
    out.equations = std::move(e);
    out.facets = std::move(c.facets);
    return out;
}

template <class R> constexpr int ComponentsOf = 0;
// Gives N for a ConeResult<N> inside the generic lambdas over the variant; any other type gives 0.
template <int N> constexpr int ComponentsOf<ConeResult<N>> = N;

// One computed cone in the user's terms: the record the front ends keep and
// what has been derived from it so far.
struct TPythonCone {
    // Index 0 holds R^4 and index 1 R^3; Components and the std::get<0> calls below rely on this
    // order.
    std::variant<ConeResult03, ConeResult02> result;
    // A cone given by its own vectors, or the homogenisation of a polyhedron
    // (points=): how it is written as a cdd file and what an objective means.
    TCddConvention convention = TCddConvention::Cone;
    std::vector<TIntRow> lines;     // a basis of the linearity space, primitive
    std::vector<TIntRow> equations; // a basis of the 1-forms vanishing on the span

    // Filled by Finish on first use: pointed cones spanning R^4 only.
    bool finished = false;
    // Only indices 0 to lastEdge are filled; lastEdge stays -1 when nothing was extracted.
    PairArray edgeFacets; // edge e as its two facets, smaller first
    PairArray edgeRays;   // edge e as its two rays
    int lastEdge = -1;
    // Hyperbolic Dirichlet data: the domain and the base point it is centred
    // at (monostate for other cones).
    std::variant<std::monostate, std::pair<THyperbolicDomain<4>, VectBIN<4>>,
                 std::pair<THyperbolicDomain<3>, VectBIN<3>>>
        hyperbolic;
    // Set by __hash__, so the canonical form is computed for hashing only once per object.
    std::optional<Py_hash_t> hash;

    template <class F> decltype(auto) Visit(F&& f) const { return std::visit(f, result); }
    template <class F> decltype(auto) Visit(F&& f) { return std::visit(f, result); }

    // Follows the variant's index: 0 is R^4, anything else R^3.
    int Components() const { return result.index() == 0 ? 4 : 3; }

    // The report's hyperbolic section or the JSON object; "" for other cones.
    std::string HyperbolicSection(bool report) const {
        return std::visit(
            [&](const auto& h) -> std::string {
                if constexpr (std::is_same_v<std::decay_t<decltype(h)>, std::monostate>)
                    return "";
                else {
                    // N comes from the base point's array size, since the pair carries no other
                    // constant.
                    constexpr int N = std::tuple_size_v<std::decay_t<decltype(h.second)>>;
                    // true selects the text for the report, false the JSON object indented by four
                    // spaces.
                    return report ? HyperbolicReportText<N>(h.first, true)
                                  : HyperbolicJson<N>(h.first, "    ");
                }
            },
            hyperbolic);
    }

    // The facets' rays in cyclic order and the edges of the polytope.
    void Finish() {
        // finished is set only after the extraction succeeded, so a failed Finish throws again on
        // the next call rather than leaving empty edges behind.
        if (finished) return;
        Visit([this](auto& r) {
            constexpr int N = ComponentsOf<std::decay_t<decltype(r)>>;
            PolytopeData poly;
            // Only the polytope step is asked for, without drawing, report or editor data.
            const AfterComputingOutput after = AfterComputing<N>(
                r, poly, {.polytope = true, .drawing = false, .report = false, .editor = false});
            // A failure of AfterComputing becomes a TPolyError, which Guarded turns into
            // ValueError for Python.
            if (const char* failure = after.FirstFailure(false, true)) throw TPolyError(failure);
            // Nothing is extracted for cones that are not pointed or do not span R^4; their edge
            // lists stay empty and lastEdge stays -1.
            if (after.extracted) {
                // The lists are moved out of the local PolytopeData, which ends with the lambda.
                edgeFacets = std::move(poly.edgesListI);
                edgeRays = std::move(poly.edgesListR);
                lastEdge = poly.lastEdge;
            }
        });
        finished = true;
    }

    py::list Facets() const {
        return Visit([](const auto& r) { return Comps(r.ineqs); });
    }
    py::list Rays() const {
        return Visit([](const auto& r) { return Comps(r.rays); });
    }
    py::list RaysOfFacets() {
        // Finish runs first because it puts each facet's ray indices in cyclic order.
        Finish();
        return Visit([](const auto& r) { return KerLists(r.ineqs); });
    }
    py::list FacetsOfRays() const {
        return Visit([](const auto& r) { return KerLists(r.rays); });
    }
    py::list EdgePairs(bool rays) {
        Finish();
        const PairArray& pairs = rays ? edgeRays : edgeFacets;
        py::list out;
        // lastEdge is inclusive: the edges are 0 to lastEdge.
        for (int e = 0; e <= lastEdge; ++e)
            out.append(py::make_tuple(pairs[e][0], pairs[e][1]));
        return out;
    }
    int LinearityDimension() const { return static_cast<int>(lines.size()); }
    // n minus the independent equations: rays (1, 0, 0, 0) and (1, 1, 0, 0) have two equations and
    // give 4 - 2 = 2.
    int Dimension() const { return Components() - static_cast<int>(equations.size()); }

    std::string Report() {
        Finish();
        const ReportLayout lf{.lf = true};
        // Only the R^4 report takes the edges; the R^3 report is composed from the result alone.
        ReportText t = result.index() == 0
                           ? ComposeReport(std::get<0>(result), edgeFacets, lastEdge, lf)
                           : ComposeReport(std::get<1>(result), lf);
        // HyperbolicSection gives "" for every cone without a hyperbolic domain.
        AppendHyperbolicSection(t.text, HyperbolicSection(true));
        return std::move(t.text);
    }
    std::string Repr() const {
        return Visit([this](const auto& r) {
            return "<polycone.Cone in R^" + std::to_string(Components()) + ": dimension " +
                   std::to_string(Dimension()) + ", " + std::to_string(LiveCount(r.ineqs)) +
                   " facets, " + std::to_string(LiveCount(r.rays)) + " rays>";
        });
    }
    TConeDescription Description() const {
        return Visit([](const auto& r) {
            constexpr int N = ComponentsOf<std::decay_t<decltype(r)>>;
            return DescribeCone<N>(r);
        });
    }
    // Canonical takes the description by value and works on that copy.
    TCanonical CanonicalForm() const { return Canonical(Description(), convention); }

  private:
    // Only the first LiveCount entries of ee are read.
    template <int N> static py::list Comps(const ElementArrayN<N>& list) {
        py::list out;
        for (int i = 0; i < LiveCount(list); ++i)
            out.append(RowToPython(list.ee[i].comps));
        return out;
    }
    template <int N> static py::list KerLists(const ElementArrayN<N>& list) {
        py::list out;
        const int n = LiveCount(list);
        for (int i = 0; i < n; ++i) {
            const auto& e = list.ee[i];
            py::list indices;
            // KerCount(e) entries of ker are valid for element e.
            for (int t = 0; t < KerCount(e); ++t)
                indices.append(e.ker[t]);
            out.append(indices);
        }
        return out;
    }
};

template <int N> TPythonCone Wrap(ConeResult<N> r, TCddConvention convention) {
    TPythonCone cone;
    // The shape is read before r is moved into the cone, and its bases are copied into plain rows.
    const ConeShape<N> shape = ShapeOf<N>(r);
    for (const VectBIN<N>& v : shape.linearity)
        cone.lines.emplace_back(v.begin(), v.end());
    for (const VectBIN<N>& v : shape.equations)
        cone.equations.emplace_back(v.begin(), v.end());
    cone.result = std::move(r);
    cone.convention = convention;
    return cone;
}

// A Dirichlet result, with what polycone-cli says of hyperbolic data:
// analysed before the facets' rays are put in cyclic order, as there.
template <int N> TPythonCone WrapDirichlet(ConeResult<N> r, const DirichletData<N>& data) {
    // The domain is computed from r before Wrap moves r away.
    THyperbolicDomain<N> domain = DomainOf<N>(r, data);
    TPythonCone cone = Wrap<N>(std::move(r), TCddConvention::Cone);
    // Only data found hyperbolic keep a domain, paired with the base point it is centred at.
    if (domain.hyperbolic) cone.hyperbolic = std::make_pair(std::move(domain), data.QPoint);
    return cone;
}

// The hyperbolic attribute's fields as a tuple (__init__.py names them):
// (vertex_kinds, finite_volume, volume or area, its decimal text,
// unpaired_facets, facet_pairing); None for other cones.
template <int N> py::tuple PairingToPython(const TFacetPairing<N>& p) {
    // The element is sent only for a pairing with a word; an empty word gives None, and a negative
    // partner gives None too.
    py::tuple element(N);
    for (int r = 0; r < N; ++r)
        element[r] = RowToPython(p.element[r]);
    return py::make_tuple(py::tuple(py::cast(p.word)),
                          p.word.empty() ? py::object(py::none()) : py::object(element),
                          p.partner < 0 ? py::object(py::none()) : py::object(py::int_(p.partner)));
}

py::object HyperbolicToPython(const TPythonCone& cone) {
    return std::visit(
        [](const auto& h) -> py::object {
            if constexpr (std::is_same_v<std::decay_t<decltype(h)>, std::monostate>)
                return py::none();
            else {
                constexpr int N = std::tuple_size_v<std::decay_t<decltype(h.second)>>;
                const THyperbolicDomain<N>& d = h.first;
                py::list kinds, pairing;
                for (VertexKind k : d.kinds)
                    kinds.append(KindName(k));
                for (const TFacetPairing<N>& p : d.pairing)
                    pairing.append(PairingToPython<N>(p));
                const double infinity = std::numeric_limits<double>::infinity();
                // A domain of infinite volume reports float infinity and no decimal text.
                return py::make_tuple(kinds, d.finiteVolume, d.finiteVolume ? d.volume : infinity,
                                      d.finiteVolume ? py::object(py::str(VolumeText<N>(d)))
                                                     : py::object(py::none()),
                                      d.unpaired, pairing);
            }
        },
        cone.hyperbolic);
}

// Runs compute without the GIL, looking at Python's signals meanwhile; a
// KeyboardInterrupt raised by a handler goes before the computation's error.
template <int N, class Compute> ConeResult<N> Interruptible(Compute compute) {
    TInterruptPoll poll;
    // stop points at the poll's flag, so a signal handler that raises ends the computation with
    // "Terminated by user".
    TComputeOptions options{.stop = &poll.stop, .poll = [&poll] { poll(); }};
    std::optional<ConeResult<N>> result;
    std::optional<TPolyError> failure;
    {
        // Released for the whole computation; any exception other than TPolyError leaves through
        // the guard's destructor, which takes the GIL back.
        py::gil_scoped_release release;
        try {
            result = compute(options);
        } catch (const TPolyError& e) {
            // The failure is only kept here and raised after the interrupt check below.
            failure = e;
        }
    }
    // An interrupt goes first: the KeyboardInterrupt set by the handler replaces the computation's
    // "Terminated by user".
    poll.RaiseIfInterrupted();
    if (failure) throw py::value_error(failure->what());
    // result holds a value whenever neither check above threw, since compute either returned or
    // threw.
    return std::move(*result);
}

template <int N> ConeResult<N> ComputeRows(std::vector<TIntRow> rows, InputType mode) {
    // Each TIntRow is freed as soon as its entries are moved, so the input is not held twice.
    VectArrayBIN<N> cc(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int k = 0; k < N; ++k)
            cc[i][k] = std::move(rows[i][k]);
        TIntRow().swap(rows[i]);
    }
    return Interruptible<N>([&](const TComputeOptions& options) {
        return ComputeCone<N>(std::move(cc), mode, options);
    });
}

// The cone of vectors of R^n (1-forms or rays); no vector at all is the zero
// vector, the whole space as a 1-form and the cone {0} as a ray, as for an
// empty cdd file.
TPythonCone ComputeVectors(std::vector<TIntRow> vectors, int n, InputType mode,
                           TCddConvention convention) {
    // emplace_back(n) builds one row of n zero entries.
    if (vectors.empty()) vectors.emplace_back(n);
    // n is 4 or 3 here; any value other than 4 goes to R^3.
    if (n == 4) return Wrap<4>(ComputeRows<4>(std::move(vectors), mode), convention);
    return Wrap<3>(ComputeRows<3>(std::move(vectors), mode), convention);
}

void AppendAll(std::vector<TIntRow>& out, std::vector<TIntRow> rows, bool opposite) {
    for (TIntRow& row : rows)
        AppendWithOpposite(out, std::move(row), opposite);
}

struct TConeArguments {
    std::optional<py::object> inequalities, equations, rays, lines, points, ambient;
};

TPythonCone MakeCone(const TConeArguments& a) {
    // h: an H-description was given; v: a V-description.
    const bool h = a.inequalities || a.equations;
    const bool v = a.rays || a.lines || a.points;
    // Both kinds or neither were given.
    if (h == v)
        throw py::type_error("Cone() takes either inequalities= (and equations=) or rays= (and "
                             "lines=, points=)");
    std::size_t size = 0;
    int ambient = 0;
    if (a.ambient) {
        // Any integer size is read, so 10**30 reaches the message below rather than an overflow.
        const BigInt given = FromPython(*a.ambient);
        if (given != 3 && given != 4)
            throw py::value_error("ambient_dimension is 4 (R^4) or 3 (R^3), not " +
                                  given.ToString());
        ambient = static_cast<int>(given.ToLong());
    }
    // Without points the rows live in R^ambient; with points they have one entry less, and the
    // space is checked after homogenising.
    if (!a.points && ambient) size = static_cast<std::size_t>(ambient);

    std::vector<TIntRow> vectors;
    auto take = [&](const std::optional<py::object>& rows, const char* name, bool opposite) {
        // opposite is set for equations and lines, the rows that hold with both signs.
        if (rows) AppendAll(vectors, RowsFromPython(*rows, name, size), opposite);
    };
    if (!a.points) {
        // The first argument read names the error, since size came from its first row or its array
        // shape.
        const char* first =
            h ? (a.inequalities ? "inequalities" : "equations") : (a.rays ? "rays" : "lines");
        // Inequalities or rays are read before equations or lines, so they fix size when both are
        // given.
        take(h ? a.inequalities : a.rays, h ? "inequalities" : "rays", false);
        take(h ? a.equations : a.lines, h ? "equations" : "lines", true);
        if (size == 0) size = 4; // no row at all: R^4, the program's own space
        if (size != 4 && size != 3)
            throw py::value_error(std::string(first) + ": row 1 has " + std::to_string(size) +
                                  " entries: a cone of R^4 has rows of 4, a cone of R^3 rows of 3");
        return ComputeVectors(std::move(vectors), static_cast<int>(size),
                              h ? InputType::Hyperplanes : InputType::Parametric,
                              TCddConvention::Cone);
    }
    // A polyhedron: the V-representation of a cdd file with rows (1, p),
    // (0, r) and the linearity rows (0, l), homogenised as polycone-cli
    // homogenises the file.
    TCddMatrix m;
    m.representation = TCddRepresentation::V;
    auto add = [&](const std::optional<py::object>& rows, const char* name, long x0, bool linear) {
        if (!rows) return;
        for (TIntRow& row : RowsFromPython(*rows, name, size, x0)) {
            // The linearity index is the row's position among all rows, taken before it is pushed.
            if (linear) m.linearity.push_back(static_cast<int>(m.rows.size()));
            m.rows.push_back(std::move(row));
        }
    };
    // Points are read first, so with points present their length fixes size for rays and lines
    // too.
    add(a.points, "points", 1, false);
    add(a.rays, "rays", 0, false);
    add(a.lines, "lines", 0, true);
    if (size == 0) {
        if (!ambient) throw py::value_error("points: no point to tell the dimension");
        // Points given but empty, with no rays or lines: the polyhedron lives in R^(ambient - 1).
        size = static_cast<std::size_t>(ambient - 1);
    }
    // One column more for the homogenising coordinate x0.
    m.columns = static_cast<int>(size) + 1;
    TCddCone cone;
    try {
        // Refusals of the homogenisation are prefixed with "points:" to name the argument.
        cone = CddCone(std::move(m));
    } catch (const TPolyError& e) {
        throw py::value_error(std::string("points: ") + e.what());
    }
    // The space is checked against ambient_dimension only now: points of 3 entries give R^4 and
    // conflict with ambient_dimension=3.
    if (ambient && cone.n != ambient)
        throw py::value_error("ambient_dimension " + std::to_string(ambient) +
                              ", but the points make a cone of R^" + std::to_string(cone.n));
    // The convention comes from CddCone, which tells whether the result counts as a homogenised
    // polyhedron.
    return ComputeVectors(std::move(cone.vectors), cone.n, InputType::Parametric, cone.convention);
}

// ---- Dirichlet ------------------------------------------------------------------------------

template <int N>
TPythonCone ComputeDirichlet(const py::object& form, const std::vector<py::object>& point,
                             const py::object& generators, int wordLength, bool grow,
                             const std::optional<py::object>& conjugating, int threads,
                             bool orbit) {
    DirichletData<N> data;
    try {
        // Any value error in the form is replaced by one fixed message; type errors pass
        // unchanged.
        data.QForm = MatrixFromPython<N>(form, "form");
    } catch (const py::value_error&) {
        throw py::value_error("Could not read quadratic form");
    }
    // point was already split into items by Dirichlet, which chose N from its length.
    data.QPoint = VectorFromItems<N>(point, "point");
    const std::vector<py::object> gens = Items(generators, "generators");
    // DirM then holds only the given generators; lastDirM is the index of the last one, -1 when
    // none is given.
    data.DirM.clear();
    for (std::size_t g = 0; g < gens.size(); ++g)
        data.DirM.push_back(
            MatrixFromPython<N>(gens[g], "generating matrix " + std::to_string(g + 1)));
    data.lastDirM = static_cast<int>(gens.size()) - 1;
    data.DirWLength = wordLength; // the driver refuses what is out of range
    // The window falls back on the identity and says so; a caller of a library
    // gets an error instead of a different cone.
    if (conjugating && !conjugating->is_none()) {
        MatrixBIN<N> c;
        try {
            c = MatrixFromPython<N>(*conjugating, "conjugating");
        } catch (const py::value_error&) {
            throw py::value_error("Could not read external conjugating matrix");
        }
        // SetConjugating returns false for a singular matrix and then stores nothing usable.
        if (!SetConjugating<N>(data, c)) throw py::value_error("Given matrix is singular");
    }
    // word_length="auto": the ball grows up to wordLength until the domain is
    // complete, as polycone-cli --word-length auto.
    TGrowUntil<N> growUntil;
    if (grow) {
        // A non-empty refusal says why the data are not hyperbolic.
        const std::string why = HyperbolicRefusal<N>(data);
        if (!why.empty()) throw py::value_error("word_length='auto' needs hyperbolic data: " + why);
        growUntil = UntilDomainComplete<N>(data);
    }
    // options is taken by value, so threads and orbit are set on the copy that Interruptible
    // prepared.
    return WrapDirichlet<N>(Interruptible<N>([&](TComputeOptions options) {
                                options.threads = threads;
                                options.orbit = orbit;
                                // Qualified so that lookup reaches the library's template in pc,
                                // not this file's function of the same name in the unnamed
                                // namespace.
                                return pc::ComputeDirichlet<N>(data, options, growUntil);
                            }),
                            data);
}

// An integer argument of any size, clamped to [lo - 1, hi + 1]: a value out of
// range is refused with the program's message, never with a conversion error.
int Clamped(py::handle value, int lo, int hi) {
    const BigInt v = FromPython(value);
    // Clamped(10**30, 1, 64) gives 65, which the caller refuses with the given number in its
    // message.
    if (v < BigInt(lo)) return lo - 1;
    if (BigInt(hi) < v) return hi + 1;
    return static_cast<int>(v.ToLong());
}

int Workers(const py::object& threads) {
    // None: one worker per logical processor.
    if (threads.is_none()) return ProcessorCount();
    const int workers = Clamped(threads, 1, 64);
    if (workers < 1 || workers > 64)
        throw py::value_error("threads takes a whole number from 1 to 64, not " +
                              FromPython(threads).ToString());
    return workers;
}

TPythonCone Dirichlet(const py::object& form, const py::object& point, const py::object& generators,
                      const py::object& wordLengthArg, const std::optional<py::object>& conjugating,
                      const py::object& threads, bool orbit, const py::object& maxWordLength) {
    const int workers = Workers(threads);
    // A str word length asks for growth and must be exactly "auto".
    const bool grow = py::isinstance<py::str>(wordLengthArg);
    if (grow && wordLengthArg.cast<std::string>() != "auto")
        throw py::value_error("word_length is a whole number or 'auto', not " +
                              py::repr(wordLengthArg).cast<std::string>());
    if (grow && !orbit) throw py::value_error("word_length='auto' goes with orbit=True");
    if (!grow && !maxWordLength.is_none())
        throw py::value_error("max_word_length goes with word_length='auto'");
    // The driver refuses a fixed length out of range with its own message.
    int wordLength = kDefaultGrownWordLength;
    if (!grow) wordLength = Clamped(wordLengthArg, 1, kMaxWordLength);
    if (grow && !maxWordLength.is_none()) {
        // max_word_length replaces the default bound of the growth.
        wordLength = Clamped(maxWordLength, 1, kMaxGrownWordLength);
        if (wordLength < 1 || wordLength > kMaxGrownWordLength)
            throw py::value_error("max_word_length takes a whole number from 1 to " +
                                  std::to_string(kMaxGrownWordLength) + ", not " +
                                  FromPython(maxWordLength).ToString());
    }
    // The base point decides the space.
    const std::vector<py::object> q0 = Items(point, "point");
    // Only the point's length chooses R^4 or R^3; a form or generators of the other size are
    // refused by their readers.
    if (q0.size() != 4 && q0.size() != 3) throw py::value_error("Wrong data for base point");
    return q0.size() == 4 ? ComputeDirichlet<4>(form, q0, generators, wordLength, grow, conjugating,
                                                workers, orbit)
                          : ComputeDirichlet<3>(form, q0, generators, wordLength, grow, conjugating,
                                                workers, orbit);
}

// ---- files ---------------------------------------------------------------------------------

// A Dirichlet document: its corrections are Python warnings, as polycone-cli
// tells them on standard error.
template <int N>
TPythonCone ReadDirichlet(TDirichletTexts texts, const std::string& path, int workers, bool orbit) {
    // A document saved with the window's word length "auto": the ball grows
    // as dirichlet(word_length="auto") grows it, up to the default bound.
    // Asked before the reading, which would take the word for a length of 2.
    const bool grow = IsAutoWordLength(texts.wordLength);
    // Checked before reading, so a document with word length auto fails at once without
    // orbit=True.
    if (grow && !orbit)
        throw py::value_error(path + ": the word length is auto: read it with orbit=True");
    DirichletData<N> data;
    // Corrections are collected and issued as warnings after reading; the callback's bool is
    // ignored.
    std::vector<std::string> told;
    bool ok = false;
    try {
        ok = ReadDataDirichlet<N>(texts, data,
                                  [&](const std::string& msg, bool) { told.push_back(msg); });
    } catch (const TPolyError& e) {
        throw py::value_error(path + ": " + e.what());
    }
    // A nonzero return means a warnings filter turned the warning into an exception, which is then
    // raised.
    for (const std::string& msg : told)
        if (PyErr_WarnEx(PyExc_UserWarning, (path + ": " + msg).c_str(), 2) != 0)
            throw py::error_already_set();
    // A failed read names its last correction, or says that no generating matrix was complete.
    if (!ok)
        throw py::value_error(path + ": " +
                              (told.empty() ? "no complete generating matrix" : told.back()));
    TGrowUntil<N> growUntil;
    if (grow) {
        const std::string why = HyperbolicRefusal<N>(data);
        if (!why.empty())
            throw py::value_error(path + ": word length auto needs hyperbolic data: " + why);
        // The word "auto" gave no number, so the bound of growth is the default one.
        data.DirWLength = kDefaultGrownWordLength;
        growUntil = UntilDomainComplete<N>(data);
    }
    return WrapDirichlet<N>(Interruptible<N>([&](TComputeOptions options) {
                                options.threads = workers;
                                options.orbit = orbit;
                                return pc::ComputeDirichlet<N>(data, options, growUntil);
                            }),
                            data);
}

template <int N> TPythonCone ReadDocumentVectors(const TInputFile& in, const std::string& path) {
    VectArrayBIN<N> cc;
    int lastC = -1;
    try {
        // false means no vector was complete; refusals carry the file's path in front.
        if (!ReadHyperplanes<N>(in.text, cc, lastC))
            throw py::value_error(path + ": no complete input vector");
    } catch (const TPolyError& e) {
        throw py::value_error(path + ": " + e.what());
    }
    // lastC is the index of the last vector read, so the array keeps lastC + 1 entries.
    cc.resize(lastC + 1);
    return Wrap<N>(Interruptible<N>([&](const TComputeOptions& options) {
                       return ComputeCone<N>(std::move(cc), in.mode, options);
                   }),
                   TCddConvention::Cone);
}

template <int N> TPythonCone ComputeCddVectors(TInputFile& in) {
    return Wrap<N>(Interruptible<N>([&](const TComputeOptions& options) {
                       // in is non-const so that its vectors can be moved into the computation.
                       return ComputeCone<N>(std::move(in.vectors.Of<N>()), in.mode, options);
                   }),
                   in.convention);
}

// The cone of a Polycone document or a cdd file, read as polycone-cli reads it.
TPythonCone Read(const py::object& pathArg, const py::object& threads, bool orbit) {
    // os.fspath accepts str and path-like objects.
    const std::string path = py::str(py::module_::import("os").attr("fspath")(pathArg));
    // threads is checked before the file is read, so a bad value fails without reading.
    const int workers = Workers(threads);
    TInputFile in;
    try {
        in = ReadInputBytes(ReadFileBytes(path), path);
    } catch (const TPolyError& e) {
        throw py::value_error(path + ": " + e.what());
    }
    // Dirichlet documents first, then other Polycone documents, then cdd files; in.n picks R^4 or
    // R^3.
    if (in.mode == InputType::Dirichlet)
        return in.n == 4 ? ReadDirichlet<4>(in.dirichlet, path, workers, orbit)
                         : ReadDirichlet<3>(in.dirichlet, path, workers, orbit);
    if (in.document)
        return in.n == 4 ? ReadDocumentVectors<4>(in, path) : ReadDocumentVectors<3>(in, path);
    return in.n == 4 ? ComputeCddVectors<4>(in) : ComputeCddVectors<3>(in);
}

// ---- linear programs, texts, pickling --------------------------------------------------------

// (status, value, vertex, direction) of the objective b + a·x over the
// polyhedron of a homogenised cone (x = x1/x0, ...) or the cone itself.
py::tuple Optimize(const TPythonCone& cone, const py::object& objective, bool maximize) {
    // A plain cone's objective has a constant b plus one coefficient per coordinate; a homogenised
    // cone's x0 already stands for the constant. In R^4 that is 5 columns for a cone and 4 for a
    // homogenised one.
    const std::size_t columns =
        static_cast<std::size_t>(cone.Components()) + (cone.convention == TCddConvention::Cone);
    TCddObjective o;
    o.present = true;
    o.maximize = maximize;
    const std::vector<py::object> items = Items(objective, "objective");
    // Either the full row with b or the coefficients alone: columns or columns - 1 entries.
    if (items.size() != columns && items.size() + 1 != columns)
        throw py::value_error("objective has " + std::to_string(items.size()) +
                              " entries: give (b, a1, ..., a" + std::to_string(columns - 1) +
                              ") for b + a·x, or (a1, ..., a" + std::to_string(columns - 1) + ")");
    // Denominators are cleared; the factor used is kept in o.scale.
    o.row = RowFromItems(items, "objective", &o.scale);
    // A missing b is prepended as 0, after the clearing, so it needs no scaling.
    if (o.row.size() < columns) o.row.insert(o.row.begin(), BigInt(0));
    const TLpSolution s = SolveObjective(cone.Description(), cone.convention, o);
    // Any status other than Optimal or Unbounded is reported as infeasible.
    const char* status = s.status == TLpStatus::Optimal     ? "optimal"
                         : s.status == TLpStatus::Unbounded ? "unbounded"
                                                            : "infeasible";
    py::object value = py::none(), vertex = py::none(), direction = py::none();
    if (s.status == TLpStatus::Optimal) {
        // Value and vertex are returned as Fractions over the scales SolveObjective gives.
        value = FractionToPython(s.value, s.valueScale);
        py::tuple v(s.vertex.size());
        for (std::size_t k = 0; k < s.vertex.size(); ++k)
            v[k] = FractionToPython(s.vertex[k], s.vertexScale);
        vertex = v;
    }
    // An unbounded program also returns its integer direction.
    if (s.status == TLpStatus::Unbounded) direction = RowToPython(s.direction);
    return py::make_tuple(status, value, vertex, direction);
}

const char* const kTextFormats = "report, cdd, ine, ext, json, off, obj or stl";

// What polycone-cli writes in one of its formats.
std::string Output(TPythonCone& cone, const std::string& format) {
    if (format == "report") {
        cone.Finish();
        // lastLineEnded is set here but not in Report().
        const ReportLayout layout{.lf = true, .lastLineEnded = true};
        std::string text =
            cone.result.index() == 0
                ? ComposeReport(std::get<0>(cone.result), cone.edgeFacets, cone.lastEdge, layout)
                      .text
                : ComposeReport(std::get<1>(cone.result), layout).text;
        AppendHyperbolicSection(text, cone.HyperbolicSection(true));
        return text;
    }
    if (format == "cdd" || format == "ine" || format == "ext")
        return (cone.Visit([&](const auto& r) {
            constexpr int N = ComponentsOf<std::decay_t<decltype(r)>>;
            return format == "cdd"   ? WriteCddText<N>(r, cone.convention)
                   : format == "ine" ? WriteIneText<N>(r, cone.convention)
                                     : WriteExtText<N>(r, cone.convention);
        }));
    if (format == "json") {
        cone.Finish();
        TJsonExtras x;
        x.hyperbolic = cone.HyperbolicSection(false);
        // Edges are passed only for a pointed cone spanning R^4, the only kind Finish extracts
        // them for.
        if (cone.Components() == 4 && std::get<0>(cone.result).PointedFullDimensional()) {
            x.edgeRays = &cone.edgeRays;
            x.edgeFacets = &cone.edgeFacets;
            x.lastEdge = cone.lastEdge;
        }
        return (cone.Visit([&](const auto& r) {
            constexpr int N = ComponentsOf<std::decay_t<decltype(r)>>;
            return WriteJson<N>(r, x);
        }));
    }
    if (format == "off" || format == "obj" || format == "stl") {
        // Meshes hold only pointed cones spanning R^4; the message shows the cone's repr.
        if (cone.Components() != 4 || !std::get<0>(cone.result).PointedFullDimensional())
            throw py::value_error("the " + format +
                                  " format holds only the polytope of a pointed cone spanning "
                                  "R^4, not " +
                                  cone.Repr());
        // Finish first, as for rays_of_facets: it puts the facets' rays in cyclic order.
        cone.Finish();
        return WriteMesh(std::get<0>(cone.result), format == "off"   ? TMeshFormat::Off
                                                   : format == "obj" ? TMeshFormat::Obj
                                                                     : TMeshFormat::Stl);
    }
    throw py::value_error("no format '" + format + "': " + kTextFormats);
}

// As a str, STL as bytes.
py::object Text(TPythonCone& cone, const std::string& format) {
    std::string text = Output(cone, format);
    // STL goes back as bytes, every other format as str.
    if (format == "stl") return py::bytes(text);
    return py::str(text);
}

// Into the file at path (write()'s temporary file), without a Python copy of
// the text: 10^5 points make tens of megabytes.
void WriteInto(TPythonCone& cone, const std::string& path, const std::string& format) {
    const std::string text = Output(cone, format);
    // Binary mode keeps the line ends as Output wrote them.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw py::value_error(path + ": " + std::strerror(errno));
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // errno is saved before fclose, which may overwrite it; a failed write reports the saved
    // error, a failed close its own.
    const int error = errno;
    if (std::fclose(f) != 0 || !written)
        throw py::value_error(path + ": " + std::strerror(written ? errno : error));
}

// The picture the window shows right after the computation (--png): the
// polytope of a pointed cone spanning R^4 in facet colours drawn from seed
// (from the clock without one, as in the window and polycone-cli).
// A number of the picture's geometry (floats welcome): anything with __float__.
double DoubleFromPython(py::handle h) {
    // PyFloat_AsDouble converts through __float__, so ints and Fractions are accepted here.
    const double x = PyFloat_AsDouble(h.ptr());
    // -1.0 is both a value and the error return, so PyErr_Occurred tells them apart.
    if (x == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return x;
}

// A view of picture(): view a 3x3 rotation matrix or None, zoom a number.
std::optional<TViewTurn> ViewFromPython(const py::object& view, const py::object& zoom) {
    TViewTurn turn;
    turn.zoom = DoubleFromPython(zoom);
    // No view and a zoom of exactly 1 give nullopt, which selects the initial view.
    if (view.is_none() && turn.zoom == 1) return std::nullopt;
    if (!view.is_none()) {
        const char* const shape = "view is a rotation matrix of 3 rows of 3 numbers";
        const std::vector<py::object> rows = Items(view, "view");
        if (rows.size() != 3) throw py::value_error(shape);
        for (int i = 0; i < 3; ++i) {
            const std::vector<py::object> row = Items(rows[i], "view");
            if (row.size() != 3) throw py::value_error(shape);
            for (int j = 0; j < 3; ++j)
                turn.rotation[i][j] = DoubleFromPython(row[j]);
        }
    }
    // The given zoom is appended only when the zoom itself is out of range, not when the refusal
    // is about the rotation.
    if (std::string why = ViewTurnRefusal(turn); !why.empty())
        throw py::value_error(
            "picture: " + why +
            (std::isfinite(turn.zoom) && turn.zoom >= kMinViewZoom && turn.zoom <= kMaxViewZoom
                 ? std::string()
                 : ", not " + py::repr(zoom).cast<std::string>()));
    return turn;
}

py::bytes Picture(TPythonCone& cone, const py::object& sizeArg, bool cube,
                  const py::object& viewArg, const py::object& zoom,
                  const std::optional<uint32_t>& seed) {
    // Clamped to 0..16385, so any integer, however large, reaches the message below.
    const int size = Clamped(sizeArg, 1, 16384);
    if (size < 1 || size > 16384)
        throw py::value_error("size takes a whole number of pixels from 1 to 16384, not " +
                              FromPython(sizeArg).ToString());
    // The view is checked before the cone, so bad arguments fail on any cone.
    const std::optional<TViewTurn> view = ViewFromPython(viewArg, zoom);
    if (cone.Components() != 4 || !std::get<0>(cone.result).PointedFullDimensional())
        throw py::value_error("only a pointed cone spanning R^4 is drawn, not " + cone.Repr());
    ConeResult03& r = std::get<0>(cone.result);
    PolytopeData poly;
    // Without a seed no generator is passed, and the colours come from the clock.
    std::optional<std::mt19937> rng;
    if (seed) rng.emplace(*seed);
    const AfterComputingOutput after = AfterComputing<4>(
        r, poly, {.polytope = true, .drawing = true, .report = false, .editor = false},
        rng ? &*rng : nullptr);
    if (const char* failure = after.FirstFailure(true, true)) throw TPolyError(failure);
    // The drawing extracts the edges too; they are kept for later calls only if the cone had none
    // yet, and copied while poly is still needed for rendering.
    if (!cone.finished) {
        cone.edgeFacets = poly.edgesListI;
        cone.edgeRays = poly.edgesListR;
        cone.lastEdge = poly.lastEdge;
        cone.finished = true;
    }
    Bitmap32 image;
    std::string bytes;
    {
        // Rendering and PNG encoding run without the GIL; their failures leave as TPolyError,
        // which Guarded turns into ValueError once the GIL is back.
        py::gil_scoped_release release;
        const std::string msg =
            view ? RenderTurnedView(poly.vData, poly.trData, poly.fData, size, cube, *view, image)
                 : RenderInitialView(poly.vData, poly.trData, poly.fData, size, cube, image);
        if (!msg.empty()) throw TPolyError(msg);
        if (!EncodePng(image, bytes)) throw TPolyError("could not encode the picture as PNG");
    }
    return py::bytes(bytes);
}

// The state of a pickle: the canonical H-description, from which the cone is
// computed again, and what a Dirichlet result has besides.
// The hyperbolic domain of a pickle: (base point, finite volume, volume,
// unpaired facets, per facet (its 1-form, word, element, the partner's 1-form)),
// the facets named by their 1-forms since the cone computed again lists them
// in another order; None for other cones.
py::object HyperbolicState(const TPythonCone& cone) {
    return std::visit(
        [&](const auto& h) -> py::object {
            if constexpr (std::is_same_v<std::decay_t<decltype(h)>, std::monostate>)
                return py::none();
            else {
                constexpr int N = std::tuple_size_v<std::decay_t<decltype(h.second)>>;
                const THyperbolicDomain<N>& d = h.first;
                // The facets of the current result, indexed as the pairing is, name facet and
                // partner by their 1-forms.
                const ElementArrayN<N>& facets = std::get<ConeResult<N>>(cone.result).ineqs;
                py::list pairing;
                for (std::size_t f = 0; f < d.pairing.size(); ++f) {
                    const TFacetPairing<N>& p = d.pairing[f];
                    // Of PairingToPython's (word, element, partner index) only the word and
                    // element are kept; the partner is written as its 1-form.
                    pairing.append(py::make_tuple(
                        RowToPython(facets.ee[f].comps), PairingToPython<N>(p)[0],
                        PairingToPython<N>(p)[1],
                        p.partner < 0 ? py::object(py::none())
                                      : py::object(RowToPython(facets.ee[p.partner].comps))));
                }
                return py::make_tuple(RowToPython(h.second), d.finiteVolume, d.volume, d.unpaired,
                                      pairing);
            }
        },
        cone.hyperbolic);
}

// The domain of HyperbolicState on the cone computed again; the kinds of its
// rays are found again from the form and the base point.
template <int N> void HyperbolicFromState(TPythonCone& cone, ConeResult<N>& r, const py::tuple& h) {
    const char* const bad = "not the state of a polycone.Cone of this version";
    const VectBIN<N> base = VectorFromPython<N>(h[0], "base point");
    THyperbolicDomain<N> d;
    d.hyperbolic = true;
    // The kinds are not in the state; they are found from the restored form and base point.
    d.kinds = VertexKinds<N>(r, r.qForm, base);
    d.finiteVolume = h[1].cast<bool>();
    d.volume = h[2].cast<double>();
    d.unpaired = h[3].cast<int>();
    const int facets = LiveCount<N>(r.ineqs);
    // A facet is found by exact equality of its 1-form; no equal facet means the state does not
    // belong to this cone.
    auto facetOf = [&](py::handle row) {
        const VectBIN<N> v = VectorFromPython<N>(row, "facet");
        for (int f = 0; f < facets; ++f)
            if (r.ineqs.ee[f].comps == v) return f;
        throw py::value_error(bad);
    };
    // The pairing is sized to the facets first, so each entry lands at its facet's index.
    d.pairing.resize(static_cast<std::size_t>(facets));
    const py::list pairing = h[4];
    // Exactly one entry per facet is required.
    if (static_cast<int>(pairing.size()) != facets) throw py::value_error(bad);
    for (py::handle entry : pairing) {
        const py::tuple e = py::reinterpret_borrow<py::tuple>(entry);
        TFacetPairing<N>& p = d.pairing[static_cast<std::size_t>(facetOf(e[0]))];
        p.word = e[1].cast<std::vector<int>>();
        if (!e[2].is_none()) p.element = MatrixFromPython<N>(e[2], "element");
        p.partner = e[3].is_none() ? -1 : facetOf(e[3]);
    }
    cone.hyperbolic = std::make_pair(std::move(d), base);
}

py::tuple State(const TPythonCone& cone) {
    const TCanonical c = cone.CanonicalForm();
    return cone.Visit([&](const auto& r) {
        py::list form;
        for (const auto& row : r.qForm)
            form.append(RowToPython(row));
        // Version 2 and twelve fields: n, convention, canonical facets and equations, input type,
        // words, distinct points, distinct elements, form, word length, hyperbolic state;
        // FromState reads them in this order.
        return py::make_tuple(2, c.n, c.convention, RowsToPython(c.facets),
                              RowsToPython(c.equations), static_cast<int>(r.iType), r.words,
                              r.distinctPoints, r.distinctElements, form, r.wordLength,
                              HyperbolicState(cone));
    });
}

TPythonCone FromState(const py::tuple& t) {
    // Version 1 had neither the word length nor the hyperbolic domain.
    const int version = t.size() > 0 ? t[0].cast<int>() : 0;
    // Version 1 has 10 fields, version 2 has 12; anything else is refused.
    if (!(version == 1 && t.size() == 10) && !(version == 2 && t.size() == 12))
        throw py::value_error("not the state of a polycone.Cone of this version");
    const int n = t[1].cast<int>();
    // size is fixed from n, so rows of another length are refused.
    std::size_t size = static_cast<std::size_t>(n);
    std::vector<TIntRow> vectors;
    AppendAll(vectors, RowsFromPython(t[3], "facets", size), false);
    // Equations go in with opposite set, as in Cone(equations=...).
    AppendAll(vectors, RowsFromPython(t[4], "equations", size), true);
    // The cone is computed again from its 1-forms, with the convention restored from the state.
    TPythonCone cone = ComputeVectors(std::move(vectors), n, InputType::Hyperplanes,
                                      static_cast<TCddConvention>(t[2].cast<int>()));
    cone.Visit([&](auto& r) {
        constexpr int N = ComponentsOf<std::decay_t<decltype(r)>>;
        // The dual's bases of a Rays result are not kept: only a Dirichlet
        // result, computed as 1-forms, gets its mode back.
        if (static_cast<InputType>(t[5].cast<int>()) != InputType::Dirichlet) return;
        r.iType = InputType::Dirichlet;
        r.words = t[6].cast<int64_t>();
        r.distinctPoints = t[7].cast<int64_t>();
        r.distinctElements = t[8].cast<bool>();
        r.qForm = MatrixFromPython<N>(t[9], "form");
        // Energies are not stored; they are computed again from the new rays and the form.
        r.energies = RayEnergies<N>(r.rays, r.qForm);
        // Version 1 stops here: it has no word length and no hyperbolic domain.
        if (version < 2) return;
        r.wordLength = t[10].cast<int>();
        if (!t[11].is_none())
            HyperbolicFromState<N>(cone, r, py::reinterpret_borrow<py::tuple>(t[11]));
    });
    return cone;
}

// The size of an orbit run's ball, of points or of group elements.
std::optional<int64_t> Distinct(const TPythonCone& c, bool elements) {
    return c.Visit([&](const auto& r) {
        // Both properties read distinctPoints; distinctElements says which of the two it counts,
        // and a negative count gives None for both.
        return r.distinctPoints >= 0 && r.distinctElements == elements
                   ? std::optional<int64_t>(r.distinctPoints)
                   : std::nullopt;
    });
}

py::tuple Key(const TCanonical& c) {
    // Tuples throughout so that it can be hashed; it holds the same fields __eq__ compares.
    return py::make_tuple(c.n, c.convention, py::tuple(RowsToPython(c.equations)),
                          py::tuple(RowsToPython(c.facets)));
}

// Failures of the library below (extraction, report) carry the program's
// message as TPolyError.
template <class F> auto Guarded(F f) {
    // Only TPolyError is turned into ValueError; Python errors and other exceptions pass
    // unchanged.
    try {
        return f();
    } catch (const TPolyError& e) {
        throw py::value_error(e.what());
    }
}

} // namespace

} // namespace pc

PYBIND11_MODULE(_polycone, m) {
    using namespace pc;
    // Without the guard GMP aborts the interpreter when an allocation fails;
    // with it a computation that runs out of memory raises MemoryError.
    InstallMemoryGuard(TLastResort::Throw);
    m.doc() = "The compiled part of polycone; import polycone instead.";
    // POLYCONE_VERSION is a macro that the build defines.
    m.attr("__version__") = POLYCONE_VERSION;

    py::class_<TPythonCone>(m, "Cone",
                            R"(A polyhedral cone of R^4 or R^3 and its double description.

Cone(inequalities=rows, equations=rows): where every 1-form of inequalities
is non-negative and every 1-form of equations is zero.
Cone(rays=rows, lines=rows): the non-negative combinations of rays plus the
linear span of lines.
Cone(points=rows, rays=rows, lines=rows): the homogenisation of the
polyhedron conv(points) + cone(rays) + span(lines) of R^2 or R^3, the cone of
(1, p), (0, r) and (0, l) in R^3 or R^4, as polycone-cli reads a cdd
V-representation (only the origin as point: the cone of the rays itself).
Rows have 4 (R^4) or 3 (R^3) entries: ints of any size, fractions.Fraction,
numpy integers or strings such as '-7/2'; a row's denominators are cleared.
Floats are refused. No row at all is the whole space as 1-forms and the
cone {0} as rays, in R^ambient_dimension (default 4).

Every number of the result is an exact Python int; indices count from 0.
The names are those of polycone-cli --format json.

>>> cube = Cone(inequalities=[(1, 1, 0, 0), (1, -1, 0, 0), (1, 0, 1, 0),
...                           (1, 0, -1, 0), (1, 0, 0, 1), (1, 0, 0, -1)])
>>> cube
<polycone.Cone in R^4: dimension 4, 6 facets, 8 rays>
>>> sorted(cube.rays)[:2]
[(1, -1, -1, -1), (1, -1, -1, 1)]
>>> Cone(points=[(0, 0, 0), (1, 0, 0), (0, '1/2', 0), (0, 0, 1)]).rays
[(1, 0, 0, 0), (1, 1, 0, 0), (2, 0, 1, 0), (1, 0, 0, 1)]
>>> Cone(rays=[(1, 0, 0, 0)], lines=[(0, 1, 0, 0)]) == Cone(
...     inequalities=[(3, 0, 0, 0)], equations=[(0, 0, 1, 0), (0, 0, 0, 2)])
True
)")
        .def(py::init([](const std::optional<py::object>& inequalities,
                         const std::optional<py::object>& equations,
                         const std::optional<py::object>& rays,
                         const std::optional<py::object>& lines,
                         const std::optional<py::object>& points,
                         const std::optional<py::object>& ambient) {
                 // All arguments are keyword-only and optional; MakeCone refuses the combinations
                 // that make no sense.
                 return Guarded([&] {
                     return MakeCone({inequalities, equations, rays, lines, points, ambient});
                 });
             }),
             py::kw_only(), py::arg("inequalities") = py::none(), py::arg("equations") = py::none(),
             py::arg("rays") = py::none(), py::arg("lines") = py::none(),
             py::arg("points") = py::none(), py::arg("ambient_dimension") = py::none())
        .def_property_readonly("ambient_dimension", &TPythonCone::Components,
                               "n: 4 for a cone of R^4, 3 for R^3.")
        .def_property_readonly(
            "facets", &TPythonCone::Facets,
            "The facets' 1-forms f (f·x >= 0 on the cone), irredundant, as tuples in the "
            "order of the report.")
        .def_property_readonly(
            "rays", &TPythonCone::Rays,
            "The extreme rays modulo the linearity space (as the report lists them).")
        .def_property_readonly(
            "linearity_basis", [](const TPythonCone& c) { return RowsToPython(c.lines); },
            "A basis of the linearity space, primitive rows (alias: linearity).")
        .def_property_readonly(
            "equations", [](const TPythonCone& c) { return RowsToPython(c.equations); },
            R"(A basis of the 1-forms vanishing on the cone's span, primitive rows.

>>> Cone(rays=[(1, 0, 0, 0), (1, 1, 0, 0)]).equations
[(0, 0, 1, 0), (0, 0, 0, 1)]
)")
        .def_property_readonly(
            "rays_of_facets", &TPythonCone::RaysOfFacets,
            "For every facet the indices of its rays, in cyclic order around the facet when "
            "the cone is pointed and spans R^4 (alias: incidences).")
        .def_property_readonly("facets_of_rays", &TPythonCone::FacetsOfRays,
                               "For every ray the indices of its facets.")
        .def_property_readonly(
            "edge_rays", [](TPythonCone& c) { return Guarded([&] { return c.EdgePairs(true); }); },
            "The edges of a pointed cone spanning R^4 as pairs of rays (--format json's "
            "edges); otherwise empty.")
        .def_property_readonly(
            "edge_facets",
            [](TPythonCone& c) { return Guarded([&] { return c.EdgePairs(false); }); },
            R"(The same edges as pairs of facets, smaller first (alias: edges).

>>> len(Cone(rays=[(1, 0, 0, 0), (1, 1, 0, 0), (1, 0, 1, 0), (1, 0, 0, 1)]).edge_facets)
6
)")
        .def_property_readonly(
            "is_pointed", [](const TPythonCone& c) { return c.lines.empty(); },
            "Whether the cone holds no line.")
        .def_property_readonly("dimension", &TPythonCone::Dimension,
                               "The dimension of the cone (of its linear span).")
        .def_property_readonly("linearity_dimension", &TPythonCone::LinearityDimension,
                               "The dimension of the linearity space.")
        .def_property_readonly(
            "homogenised",
            [](const TPythonCone& c) { return c.convention == TCddConvention::Homogenised; },
            "Whether the cone is the homogenisation of a polyhedron (x0 first), as from "
            "points=; it is written and optimised over as that polyhedron.")
        .def_property_readonly(
            "words",
            [](const TPythonCone& c) {
                // words is negative for cones not computed from Dirichlet data, which gives None.
                return c.Visit([](const auto& r) {
                    return r.words >= 0 ? std::optional<int64_t>(r.words) : std::nullopt;
                });
            },
            "Dirichlet cones: the number of words, one 1-form each; otherwise None.")
        .def_property_readonly(
            "distinct_points", [](const TPythonCone& c) { return Distinct(c, false); },
            "Dirichlet cones of an orbit run: the points of the ball visited; otherwise None.")
        .def_property_readonly(
            "distinct_elements", [](const TPythonCone& c) { return Distinct(c, true); },
            "Dirichlet cones of an orbit run with a conjugating matrix: the group elements "
            "of the ball visited; otherwise None.")
        .def_property_readonly(
            "word_length",
            [](const TPythonCone& c) {
                // None also when the word length is not positive.
                return c.Visit([](const auto& r) {
                    return r.words >= 0 && r.wordLength > 0 ? std::optional<int>(r.wordLength)
                                                            : std::nullopt;
                });
            },
            "Dirichlet cones: the length of the longest words (an orbit run: the radius of "
            "the ball; with word_length='auto' the radius reached); otherwise None.")
        .def("_hyperbolic", &HyperbolicToPython)
        .def(
            "report", [](TPythonCone& c) { return Guarded([&] { return c.Report(); }); },
            "The report of the Data Window and of polycone-cli, with LF line ends.")
        .def(
            "text",
            [](TPythonCone& c, const std::string& format) {
                return Guarded([&] { return Text(c, format); });
            },
            py::arg("format"),
            R"(The output of polycone-cli --format FORMAT: a str, bytes for stl.

>>> print(Cone(rays=[(1, 0, 0), (1, 1, 0), (1, 0, 1)]).text('ext'), end='')
V-representation
begin
 4 4 integer
 1 0 0 0
 0 1 0 0
 0 1 1 0
 0 1 0 1
end
)")
        .def(
            "picture",
            [](TPythonCone& c, const py::object& size, bool cube, const py::object& view,
               const py::object& zoom, std::optional<uint32_t> seed) {
                // seed is converted to a 32-bit unsigned value by pybind11 before Picture runs, so
                // a negative or larger seed never reaches it.
                return Guarded([&] { return Picture(c, size, cube, view, zoom, seed); });
            },
            py::arg("size") = 496, py::arg("cube") = false, py::arg("view") = py::none(),
            py::kw_only(), py::arg("zoom") = 1.0, py::arg("seed") = py::none(),
            R"(The picture of polycone-cli --png as the bytes of a PNG file.

A square of size pixels, black background, the polytope of a pointed cone
spanning R^4 as the window shows it right after the computation, in random
facet colours (drawn from seed, 0 to 2^32 - 1, when given: the bytes of
polycone-cli --png FILE --seed SEED), the translucent box with cube. Any other
cone raises ValueError.

view turns the polytope before the window's first camera looks at it: a
rotation matrix R (3 rows of 3 numbers, floats allowed, orthogonal with
determinant 1) taking a point x of the polytope, in the coordinates of
to_mesh() and --format off, to c + R(x - c), c the centre of its bounding
box; the picture is fitted to the turned box. zoom (0.01 to 100) magnifies
the picture about its centre, as Shift + drag in the window. Neither changes
the colours.

>>> tetrahedron = Cone(points=[(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)])
>>> png = tetrahedron.picture(64, seed=1)
>>> png[:8], len(png) > 100
(b'\x89PNG\r\n\x1a\n', True)
>>> quarter_turn_about_z = [(0, -1, 0), (1, 0, 0), (0, 0, 1)]
>>> tetrahedron.picture(64, view=quarter_turn_about_z, zoom=0.5, seed=1) != png
True
>>> tetrahedron.picture(64, view=[(1, 0, 0), (0, 1, 0), (0, 0, -1)])
Traceback (most recent call last):
ValueError: picture: the rotation has determinant -1: a reflection, which turns the picture inside out
)")
        .def(
            "_write_into",
            [](TPythonCone& c, const std::string& path, const std::string& format) {
                Guarded([&] { WriteInto(c, path, format); });
            },
            py::arg("path"), py::arg("format"))
        .def(
            "_optimize",
            [](const TPythonCone& c, const py::object& objective, bool maximize) {
                return Guarded([&] { return Optimize(c, objective, maximize); });
            },
            py::arg("objective"), py::arg("maximize"))
        .def("_key", [](const TPythonCone& c) { return Key(c.CanonicalForm()); })
        .def("__eq__",
             [](const TPythonCone& a, const py::object& b) -> py::object {
                 // NotImplemented lets Python try the other operand's comparison.
                 if (!py::isinstance<TPythonCone>(b))
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 const TPythonCone& other = b.cast<const TPythonCone&>();
                 // The same object is equal without computing anything.
                 if (&a == &other) return py::bool_(true);
                 // Space, convention and dimension are compared first, so the canonical forms are
                 // computed only when these agree.
                 return py::bool_(a.Components() == other.Components() &&
                                  a.convention == other.convention &&
                                  a.equations.size() == other.equations.size() &&
                                  a.CanonicalForm() == other.CanonicalForm());
             })
        .def("__hash__",
             [](TPythonCone& c) {
                 // Computed once per object from the same key as _key, so cones that compare equal
                 // hash alike.
                 if (!c.hash) c.hash = py::hash(Key(c.CanonicalForm()));
                 return *c.hash;
             })
        .def(py::pickle([](const TPythonCone& c) { return State(c); },
                        [](const py::tuple& t) { return Guarded([&] { return FromState(t); }); }))
        .def("__repr__", &TPythonCone::Repr);

    m.def(
        "read",
        [](const py::object& path, const py::object& threads, bool orbit) {
            return Guarded([&] { return Read(path, threads, orbit); });
        },
        py::arg("path"), py::kw_only(), py::arg("threads") = py::none(), py::arg("orbit") = false,
        R"(The cone of a Polycone document (.t!k) or a cdd file, as polycone-cli reads it.

The format goes by the content (a first line t!k, or a cdd file's begin),
then by the name. A cdd file is homogenised as polycone-cli homogenises it
(homogenised is then true unless the file is a cone, first column 0); its
objective is not solved here (see maximize). A Dirichlet document runs on
threads workers (default: one per logical processor), with orbit as
polycone-cli --orbit; its corrections come as UserWarning. A document whose
word length is auto (the window saves it so) grows the ball as
dirichlet(word_length="auto") does, and needs orbit=True.

>>> import os, tempfile
>>> with tempfile.TemporaryDirectory() as folder:
...     path = os.path.join(folder, "triangle.ext")
...     with open(path, "w") as f:
...         _ = f.write("V-representation\nbegin\n3 3 rational\n1 0 0\n1 1 0\n1 0 1/2\nend\n")
...     read(path).facets
[(0, 1, 0), (0, 0, 1), (1, -1, -2)]
)");

    m.def(
        "dirichlet",
        [](const py::object& form, const py::object& point, const py::object& generators,
           const py::object& wordLength, const std::optional<py::object>& conjugating,
           const py::object& threads, bool orbit, const py::object& maxWordLength) {
            return Guarded([&] {
                return Dirichlet(form, point, generators, wordLength, conjugating, threads, orbit,
                                 maxWordLength);
            });
        },
        py::arg("form"), py::arg("point"), py::arg("generators"), py::arg("word_length"),
        py::arg("conjugating") = py::none(), py::arg("threads") = py::none(),
        py::arg("orbit") = false, py::arg("max_word_length") = py::none(),
        R"(The Dirichlet cone of a base point q0 under words in generating matrices.

Every word w of 1 to word_length letters in the generators gives the 1-form
form·(q0 − w·q0); the result is the Cone where all of them are non-negative,
with `words` their number. form, the generators and the optional conjugating
matrix are 4x4 (R^4) or 3x3 (R^3) integer matrices, given by rows; point has
4 or 3 integer components. threads: the number of workers (default: one per
logical processor). orbit: visit each point of the ball of radius word_length
around q0 once (with a conjugating matrix: each group element once) instead of
every word; the same cone, much faster when words repeat points, and its
size in `distinct_points` (`distinct_elements`).

word_length="auto" (with orbit=True, for hyperbolic data: a Lorentzian form
that the generators preserve and a base point inside) grows the ball level by
level until the Dirichlet domain has finite volume, every facet paired and no
change over the last level, as polycone-cli --word-length auto; the radius
reached is the result's word_length. max_word_length (1 to 100, default 30)
bounds it: reaching it raises ValueError ("The orbit did not suffice up to
word length K"). The domain of hyperbolic data is the result's hyperbolic.

>>> c = dirichlet([[-1, 0, 0], [0, 1, 0], [0, 0, 1]], [3, 1, 1],
...               [[[1, 0, 0], [0, 0, 1], [0, 1, 0]], [[1, 0, 0], [0, -1, 0], [0, 0, 1]]],
...               word_length=4, orbit=True, threads=1)
>>> c.words, c.distinct_points
(30, 4)
>>> lorentz = [[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]
>>> reflections = [[[1, 0, 0, 0], [0, 0, 1, 0], [0, 1, 0, 0], [0, 0, 0, 1]],
...                [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 0, 1], [0, 0, 1, 0]],
...                [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, -1]],
...                [[2, -1, -1, -1], [1, 0, -1, -1], [1, -1, 0, -1], [1, -1, -1, 0]]]
>>> chamber = dirichlet(lorentz, [10, 1, 2, 3], reflections, "auto", orbit=True, threads=1)
>>> chamber.word_length, chamber.hyperbolic.finite_volume, chamber.hyperbolic.decimal
(6, True, '0.0763304661814')
>>> dirichlet(lorentz, [10, 1, 2, 3], reflections, "auto", orbit=True, max_word_length=1)
Traceback (most recent call last):
ValueError: The orbit did not suffice up to word length 1
)");
}
