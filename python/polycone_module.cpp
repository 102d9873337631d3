// The `polycone` Python module: the engines and the Dirichlet drivers of
// libpolycone behind a `Cone` class and a `dirichlet` function.
//
// Integers cross the border exactly, as Python ints of any size: small ones as
// machine words, the others as hexadecimal digit strings (linear time on both
// sides; decimal conversion is quadratic in CPython). Floats are refused.
//
// A computation runs without the GIL. The engine's message hook (every 1024
// constraints, 256 in R^3) takes the GIL back for a moment to run Python's
// signal handlers, so that Ctrl-C sets the engine's stop flag and the call
// ends with KeyboardInterrupt; a Dirichlet computation is polled the same way
// while its workers run.

#include "core/failure.h"
#include "core/memory.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_data.h"
#include "engine/cone_result.h"
#include "model/cdd_file.h"
#include "model/extraction.h"
#include "polycone/compute.h"
#include "report/after_computing.h"
#include "report/hyperbolic_text.h"
#include "report/report.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace py = pybind11;

namespace pc {

namespace {

// ---- integers -----------------------------------------------------------------------------

py::object ToPython(const BigInt& x) {
    if (x.FitsLong()) return py::reinterpret_steal<py::object>(PyLong_FromLong(x.ToLong()));
    std::string digits(mpz_sizeinbase(x.mpz(), 16) + 2, '\0');
    mpz_get_str(digits.data(), 16, x.mpz());
    PyObject* value = PyLong_FromString(digits.c_str(), nullptr, 16);
    if (value == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(value);
}

// Any object with __index__ (int, bool, numpy and SageMath integers); a float
// or a fraction raises TypeError rather than losing digits.
BigInt FromPython(py::handle h) {
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(h.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long small = PyLong_AsLongAndOverflow(index.ptr(), &overflow);
    if (overflow == 0) {
        if (small == -1 && PyErr_Occurred()) throw py::error_already_set();
        return BigInt(small);
    }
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

template <class Row> py::tuple RowToPython(const Row& row) {
    py::tuple t(row.size());
    for (std::size_t k = 0; k < row.size(); ++k)
        t[k] = ToPython(row[k]);
    return t;
}

std::vector<py::object> Items(py::handle sequence, const std::string& what) {
    std::vector<py::object> items;
    if (py::isinstance<py::str>(sequence) || py::isinstance<py::bytes>(sequence))
        throw py::type_error(what + " must be a sequence of integers, not a string");
    for (py::handle item : py::iter(sequence))
        items.push_back(py::reinterpret_borrow<py::object>(item));
    return items;
}

template <int N>
VectBIN<N> VectorFromItems(const std::vector<py::object>& items, const std::string& what) {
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

// ---- interrupts -----------------------------------------------------------------------------

// Runs Python's signal handlers from a thread that released the GIL. A handler
// that raises (SIGINT: KeyboardInterrupt) leaves its exception set and the stop
// flag raised; the caller re-raises it once it holds the GIL again.
class TInterruptPoll {
  public:
    void operator()() {
        if (stop.load()) return;
        py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) stop.store(true);
    }
    // With the GIL held, after the computation.
    void RaiseIfInterrupted() const {
        if (stop.load() && PyErr_Occurred()) throw py::error_already_set();
    }
    std::atomic<bool> stop{false};
};

// ---- the result -------------------------------------------------------------------------------

// One computed cone in the user's terms: the record the front ends keep, the
// edges of a pointed cone spanning R^4, and what the report needs besides.
struct TPythonCone {
    std::variant<ConeResult03, ConeResult02> result;
    PairArray edges; // facet pairs, pointed cones spanning R^4 only
    int lastEdge = -1;
    std::vector<TIntRow> lines;   // a basis of the linearity space, primitive
    std::string hyperbolicReport; // hyperbolic Dirichlet data: the report's last section

    template <class F> decltype(auto) Visit(F&& f) const { return std::visit(f, result); }

    int Components() const { return result.index() == 0 ? 4 : 3; }

    py::list Facets() const {
        return Visit([](const auto& r) { return Comps(r.ineqs); });
    }
    py::list Rays() const {
        return Visit([](const auto& r) { return Comps(r.rays); });
    }
    py::list Linearity() const {
        py::list out;
        for (const TIntRow& row : lines)
            out.append(RowToPython(row));
        return out;
    }
    py::list Incidences() const {
        return Visit([](const auto& r) {
            py::list out;
            const int n = LiveCount(r.ineqs);
            for (int f = 0; f < n; ++f) {
                const auto& e = r.ineqs.ee[f];
                py::list rays;
                for (int t = 0; t < KerCount(e); ++t)
                    rays.append(e.ker[t]);
                out.append(rays);
            }
            return out;
        });
    }
    py::list Edges() const {
        py::list out;
        for (int e = 0; e <= lastEdge; ++e)
            out.append(py::make_tuple(edges[e][0], edges[e][1]));
        return out;
    }
    // The user's cone, also when the engine computed the dual (Rays mode).
    int LinearityDimension() const {
        return Visit([this](const auto& r) { return Components() - 1 - ShapeOf(r).d; });
    }
    // The cone's own dimension: its linearity space and the pointed part
    // modulo it together.
    int Dimension() const {
        return Visit([this](const auto& r) { return LinearityDimension() + ShapeOf(r).pDim + 1; });
    }
    std::string Report() const {
        const ReportLayout lf{.lf = true};
        ReportText t = result.index() == 0 ? ComposeReport(std::get<0>(result), edges, lastEdge, lf)
                                           : ComposeReport(std::get<1>(result), lf);
        return std::move(t.text) + hyperbolicReport;
    }
    std::string Repr() const {
        return Visit([this](const auto& r) {
            return "<polycone.Cone in R^" + std::to_string(Components()) + ": dimension " +
                   std::to_string(Dimension()) + ", " + std::to_string(LiveCount(r.ineqs)) +
                   " facets, " + std::to_string(LiveCount(r.rays)) + " rays>";
        });
    }

  private:
    template <int N> static py::list Comps(const ElementArrayN<N>& list) {
        py::list out;
        for (int i = 0; i < LiveCount(list); ++i)
            out.append(RowToPython(list.ee[i].comps));
        return out;
    }
};

// The after-computing work without the report (composed when asked for):
// the polytope of a pointed cone spanning R^4 orders every facet's rays along
// its boundary and gives the edges. Nothing is drawn.
template <int N> TPythonCone Finish(ConeResult<N> r) {
    TPythonCone cone;
    for (const VectBIN<N>& v : ShapeOf<N>(r).linearity)
        cone.lines.emplace_back(v.begin(), v.end());
    PolytopeData poly;
    const AfterComputingOutput after = AfterComputing<N>(
        r, poly, {.polytope = true, .drawing = false, .report = false, .editor = false});
    if (const char* failure = after.FirstFailure(false, true)) throw TPolyError(failure);
    if (after.extracted) {
        cone.edges = std::move(poly.edgesListI);
        cone.lastEdge = poly.lastEdge;
    }
    cone.result = std::move(r);
    return cone;
}

// Runs compute without the GIL, looking at Python's signals meanwhile; a
// KeyboardInterrupt raised by a handler goes before the computation's error.
template <int N, class Compute> ConeResult<N> Interruptible(Compute compute) {
    TInterruptPoll poll;
    TComputeOptions options{.stop = &poll.stop, .poll = [&poll] { poll(); }};
    std::optional<ConeResult<N>> result;
    std::optional<TPolyError> failure;
    {
        py::gil_scoped_release release;
        try {
            result = compute(options);
        } catch (const TPolyError& e) {
            failure = e;
        }
    }
    poll.RaiseIfInterrupted();
    if (failure) throw py::value_error(failure->what());
    return std::move(*result);
}

template <int N>
TPythonCone ComputeFromRows(const std::vector<std::vector<py::object>>& rows, InputType mode) {
    VectArrayBIN<N> cc;
    cc.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        cc.push_back(VectorFromItems<N>(rows[i], "row " + std::to_string(i + 1)));
    return Finish<N>(Interruptible<N>([&](const TComputeOptions& options) {
        return ComputeCone<N>(std::move(cc), mode, options);
    }));
}

TPythonCone MakeCone(const std::optional<py::object>& inequalities,
                     const std::optional<py::object>& rays) {
    if (inequalities.has_value() == rays.has_value())
        throw py::type_error("Cone() takes either inequalities= or rays=");
    const InputType mode = inequalities ? InputType::Hyperplanes : InputType::Parametric;
    std::vector<std::vector<py::object>> rows;
    for (const py::object& row :
         Items(inequalities ? *inequalities : *rays, inequalities ? "inequalities" : "rays"))
        rows.push_back(Items(row, "row " + std::to_string(rows.size() + 1)));
    if (rows.empty()) throw py::value_error("no complete input vector");
    // The first row decides the space: 4 components R^4, 3 components R^3.
    const std::size_t n = rows[0].size();
    if (n != 4 && n != 3)
        throw py::value_error("row 1 has " + std::to_string(n) +
                              " entries: a cone of R^4 has rows of 4, a cone of R^3 rows of 3");
    return n == 4 ? ComputeFromRows<4>(rows, mode) : ComputeFromRows<3>(rows, mode);
}

// ---- Dirichlet ------------------------------------------------------------------------------

template <int N>
TPythonCone ComputeDirichlet(const py::object& form, const std::vector<py::object>& point,
                             const py::object& generators, int wordLength,
                             const std::optional<py::object>& conjugating, int threads,
                             bool orbit) {
    DirichletData<N> data;
    try {
        data.QForm = MatrixFromPython<N>(form, "form");
    } catch (const py::value_error&) {
        throw py::value_error("Could not read quadratic form");
    }
    data.QPoint = VectorFromItems<N>(point, "point");
    const std::vector<py::object> gens = Items(generators, "generators");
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
        if (!SetConjugating<N>(data, c)) throw py::value_error("Given matrix is singular");
    }
    ConeResult<N> r = Interruptible<N>([&](TComputeOptions options) {
        options.threads = threads;
        options.orbit = orbit;
        return pc::ComputeDirichlet<N>(data, options);
    });
    // Analysed before the facets' rays are put in cyclic order, as
    // polycone-cli does.
    std::string hyperbolic = HyperbolicReportText<N>(DomainOf<N>(r, data), true);
    TPythonCone cone = Finish<N>(std::move(r));
    cone.hyperbolicReport = std::move(hyperbolic);
    return cone;
}

// An integer argument of any size, clamped to [lo - 1, hi + 1]: a value out of
// range is refused with the program's message, never with a conversion error.
int Clamped(py::handle value, int lo, int hi) {
    const BigInt v = FromPython(value);
    if (v < BigInt(lo)) return lo - 1;
    if (BigInt(hi) < v) return hi + 1;
    return static_cast<int>(v.ToLong());
}

TPythonCone Dirichlet(const py::object& form, const py::object& point, const py::object& generators,
                      const py::object& wordLengthArg, const std::optional<py::object>& conjugating,
                      const py::object& threads, bool orbit) {
    int workers = ProcessorCount();
    if (!threads.is_none()) {
        workers = Clamped(threads, 1, 64);
        if (workers < 1 || workers > 64)
            throw py::value_error("threads takes a whole number from 1 to 64, not " +
                                  FromPython(threads).ToString());
    }
    // The driver refuses a length out of range with its own message.
    const int wordLength = Clamped(wordLengthArg, 1, kMaxWordLength);
    // The base point decides the space.
    const std::vector<py::object> q0 = Items(point, "point");
    if (q0.size() != 4 && q0.size() != 3) throw py::value_error("Wrong data for base point");
    return q0.size() == 4
               ? ComputeDirichlet<4>(form, q0, generators, wordLength, conjugating, workers, orbit)
               : ComputeDirichlet<3>(form, q0, generators, wordLength, conjugating, workers, orbit);
}

// Failures of the library below (extraction, report) carry the program's
// message as TPolyError.
template <class F> auto Guarded(F f) {
    try {
        return f();
    } catch (const TPolyError& e) {
        throw py::value_error(e.what());
    }
}

} // namespace

} // namespace pc

PYBIND11_MODULE(polycone, m) {
    using namespace pc;
    // Without the guard GMP aborts the interpreter when an allocation fails;
    // with it a computation that runs out of memory raises MemoryError.
    InstallMemoryGuard(TLastResort::Throw);
    m.doc() = "Exact double description of polyhedral cones in R^4 and R^3.";
    m.attr("__version__") = POLYCONE_VERSION;

    py::class_<TPythonCone>(m, "Cone",
                            R"(A polyhedral cone of R^4 or R^3 and its double description.

Cone(inequalities=rows): the cone where every 1-form of rows is non-negative.
Cone(rays=rows): the cone of the non-negative combinations of rows.
Rows are sequences of 4 (R^4) or 3 (R^3) integers of any size. Every number
of the result is an exact Python int; indices count from 0.)")
        .def(py::init([](const std::optional<py::object>& inequalities,
                         const std::optional<py::object>& rays) {
                 return Guarded([&] { return MakeCone(inequalities, rays); });
             }),
             py::kw_only(), py::arg("inequalities") = py::none(), py::arg("rays") = py::none())
        .def_property_readonly("facets", &TPythonCone::Facets,
                               "The irredundant 1-forms, as tuples (as the report lists them).")
        .def_property_readonly("rays", &TPythonCone::Rays,
                               "The extreme rays modulo the linearity space, primitive.")
        .def_property_readonly("linearity", &TPythonCone::Linearity,
                               "A basis of the linearity space, primitive rows.")
        .def_property_readonly(
            "incidences", &TPythonCone::Incidences,
            "For every facet the indices of its rays (in order around the facet when the "
            "cone is pointed and spans R^4).")
        .def_property_readonly(
            "edges", &TPythonCone::Edges,
            "The edges as pairs of facet indices, smaller first: pointed cones spanning R^4, "
            "otherwise empty.")
        .def_property_readonly("dimension", &TPythonCone::Dimension,
                               "The dimension of the cone (of its linear span).")
        .def_property_readonly("linearity_dimension", &TPythonCone::LinearityDimension,
                               "The dimension of the linearity space.")
        .def_property_readonly(
            "words",
            [](const TPythonCone& c) {
                return c.Visit([](const auto& r) {
                    return r.words >= 0 ? std::optional<int64_t>(r.words) : std::nullopt;
                });
            },
            "Dirichlet cones: the number of words, one 1-form each; otherwise None.")
        .def("report", &TPythonCone::Report,
             "The report of the Data Window and of polycone-cli, with LF line ends.")
        .def("__repr__", &TPythonCone::Repr);

    m.def(
        "dirichlet",
        [](const py::object& form, const py::object& point, const py::object& generators,
           const py::object& wordLength, const std::optional<py::object>& conjugating,
           const py::object& threads, bool orbit) {
            return Guarded([&] {
                return Dirichlet(form, point, generators, wordLength, conjugating, threads, orbit);
            });
        },
        py::arg("form"), py::arg("point"), py::arg("generators"), py::arg("word_length"),
        py::arg("conjugating") = py::none(), py::arg("threads") = py::none(),
        py::arg("orbit") = false,
        R"(The Dirichlet cone of a base point q0 under words in generating matrices.

Every word w of 1 to word_length letters in the generators gives the 1-form
form·(q0 − w·q0); the result is the Cone where all of them are non-negative,
with `words` their number. form, the generators and the optional conjugating
matrix are 4x4 (R^4) or 3x3 (R^3) integer matrices, given by rows; point has
4 or 3 integer components. threads: the number of workers (default: one per
logical processor). orbit: visit each point of the ball of radius word_length
around q0 once (with a conjugating matrix: each group element once) instead of
every word; the same cone, much faster when words repeat points.)");
}
