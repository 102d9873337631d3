#include "report/report.h"

#include "core/utilities.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace pc {

namespace {

struct Dec {
    int64_t v; // written in decimal
};
struct Blanks {
    std::size_t n;
};
struct LineEnd {};
constexpr LineEnd EOL{};

// 1-based number of an index.
Dec Num(int32_t index) {
    return {static_cast<int64_t>(index) + 1};
}

std::size_t Width(Dec d) {
    char buf[24];
    return static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, d.v).ptr - buf);
}

// Where the report goes: nowhere but a count of its characters while it is
// measured, then into a string reserved to that size. At 10^5 rays the text is
// tens of megabytes; a string grown by doubling holds its old and its new
// block while it moves, and a copy for other line ends would stand beside the
// text. Both passes format every number the same way, so the count is exact.
class TReportSink {
  public:
    TReportSink(std::string* out, bool lf) : out_(out), lf_(lf) {}

    void Put(std::string_view s) {
        if (s.empty()) return;
        back_ = s.back();
        if (out_)
            out_->append(s);
        else
            size_ += s.size();
    }
    void Put(LineEnd) { Put(lf_ ? std::string_view("\n") : std::string_view("\r\n")); }
    void Put(Blanks b) {
        if (b.n == 0) return;
        back_ = ' ';
        if (out_)
            out_->append(b.n, ' ');
        else
            size_ += b.n;
    }
    void Put(Dec d) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, d.v).ptr;
        Put(std::string_view(buf, static_cast<std::size_t>(end - buf)));
    }
    void Put(const BigInt& x) {
        if (x.IsSmall())
            Put(Dec{x.Small()});
        else
            Put(std::string_view(x.ToString()));
    }

    std::size_t Size() const { return out_ ? out_->size() : size_; }
    char Back() const { return back_; } // '\0' before anything is put

  private:
    std::string* out_; // null while measuring
    bool lf_;
    std::size_t size_ = 0;
    char back_ = '\0';
};

// Composes the text of one result; R^4 (N = 4) and R^3 (N = 3) differ in
// wording, blank lines and line lengths as the members below spell out.
template <int N> class ReportWriter {
  public:
    static constexpr bool R4 = N == 4;

    ReportWriter(const ConeResult<N>& r, const VectBI* energies)
        : r_(r), shape_(ShapeOf<N>(r)), energies_(energies), nFacets_(LiveCount<N>(r.ineqs)),
          nRays_(LiveCount<N>(r.rays)) {}

    ReportText Compose(const PairArray* edges, int lastEdge, ReportLayout layout) {
        TReportSink measure(nullptr, layout.lf);
        Body(measure, edges, lastEdge, layout);
        ReportText out;
        out.text.reserve(measure.Size());
        TReportSink write(&out.text, layout.lf);
        Body(write, edges, lastEdge, layout);
        out.status = std::move(status_);
        return out;
    }

  private:
    const ConeResult<N>& r_;
    const ConeShape<N> shape_; // the header and the statement describe the user's cone
    const VectBI* energies_;
    const int nFacets_;
    const int nRays_;
    TReportSink* s_ = nullptr;
    std::string status_;

    void Body(TReportSink& sink, const PairArray* edges, int lastEdge, ReportLayout layout) {
        s_ = &sink;
        Header();
        if (R4)
            Statement03();
        else
            Statement02();
        Put(EOL, EOL);
        ArrayOfFacets();
        NumberedFacets();
        ArrayOfRays();
        NumberedRays();
        RaysOfFacets();
        FacetsOfRays();
        if (R4 && r_.d == 3 && r_.pDim == 3) Edges(*edges, lastEdge);
        if (layout.lastLineEnded && s_->Back() != '\n') Put(EOL);
        s_ = nullptr;
    }

    template <class... T> void Put(const T&... parts) { (s_->Put(parts), ...); }

    void Components(const VectBIN<N>& v) {
        Put(v[0]);
        for (int i = 1; i < N; ++i)
            Put(", ", v[i]);
    }

    // Line end, two blanks, then s.
    void Line(const char* s) { Put(EOL, "  ", s); }

    // The first vector of a basis of the linearity space, nullptr when none.
    const VectBIN<N>* FirstGenerator() const {
        return shape_.linearity.empty() ? nullptr : &shape_.linearity.front();
    }
    void FirstGeneratorRow() {
        if (const VectBIN<N>* v = FirstGenerator()) Components(*v);
    }

    void Header() {
        Put(R4 ? "Double DESCRIPTION OF THE POLYHEDRAL CONE DEFINED BY THE USER INPUT"
               : "DOUBLE DESCRIPTION OF THE POLYHEDRAL CONE DEFINED BY THE USER INPUT");
        Put(EOL, "  Dimension of the linearity space: ", Dec{N - 1 - shape_.d}, EOL);
        // The span is the linearity space plus the pointed part's pDim + 1
        // dimensions; pDim + 1 alone would call a half-space a line.
        Put("  Dimension of the linear span of the polyhedral cone: ",
            Dec{N - 1 - shape_.d + shape_.pDim + 1});
        if (R4) Put(EOL);
    }

    void Statement03() {
        const int d = shape_.d, p = shape_.pDim;
        if (d == 3) {
            if (p == -1) {
                Line("The polyhedron is empty");
            } else if (p == 0) {
                Line("The polyhedral cone consists in only one ray, given below.");
            } else if (p == 1 || p == 2) {
                Line("The polyhedral cone is pointed and lies in the subspace generated");
                Put(EOL, "by its extreme rays, that are listed below.");
            }
        } else if (d == 2) {
            if (p == -1) {
                Line("The polyhedron is empty");
            } else if (p == 0) {
                Line("The linearity space is generated by the vectors ");
                Put(EOL, "{");
                FirstGeneratorRow();
                Put("}");
                Line("The polyhedral cone has no extreme rays. The extremal face");
                Put(EOL, "of minimal dimension is obtained adding to the  unique ray the linearity "
                         "space");
            } else if (p == 1 || p == 2) {
                Line("The linearity space is generated by the vector ");
                Put(EOL, "    {");
                FirstGeneratorRow();
                Put("}");
                NoExtremeRays();
            }
        } else if (d == 1) {
            if (p == -1) {
                Line("The polyhedral cone is empty");
            } else if (p == 0 || p == 1) {
                Line("The linearity space is generated by the vectors ");
                GeneratorLines();
                NoExtremeRays();
            }
        } else if (d == 0) {
            if (p == 0) {
                HalfSpace();
                GeneratorLines();
            } else if (p < 0) {
                Line("The polyhedral cone is empty");
            }
        } else if (d == -1) {
            Line("The polyhedral cone is empty");
        }
    }

    // R^4: every vector of the basis on a line of its own.
    void GeneratorLines() {
        for (const auto& v : shape_.linearity) {
            Put(EOL, "  {");
            Components(v);
            Put("} ");
        }
    }

    // R^3: a vector of the basis (none: empty braces), indented, on the current line.
    void GeneratorRow02(const VectBIN<N>* v) {
        Put("    {");
        if (v) Components(*v);
        Put("}");
    }

    void Statement02() {
        const int d = shape_.d, p = shape_.pDim;
        if (d == 2) {
            if (p == -1) {
                Line("The polyhedron is empty");
            } else if (p == 0) {
                Line("The polyhedral cone consists of only one ray, given below.");
                Put(EOL);
            } else if (p == 1) {
                Line("The polyhedral cone is pointed and lies in the subspace generated");
                Put(EOL, "by its extreme rays, that are listed below.", EOL);
            }
        } else if (d == 1) {
            if (p == -1) {
                Line("The polyhedron is empty");
            } else if (p == 0) {
                Line("The linearity space is generated by the vectors ");
                GeneratorRow02(FirstGenerator());
                Line("The polyhedral cone has no extreme rays. The extremal face");
                Put(EOL, "of minimal dimension is obtained adding to the ray goven below the "
                         "linearity space");
            } else if (p == 1 || p == 2) {
                Line("The linearity space is generated by the vector ");
                Put(EOL);
                GeneratorRow02(FirstGenerator());
                Put(EOL);
                Line("The polyhedral cone has no extreme rays. The extremal faces");
                Put(EOL, "of minimal dimension are obtained adding to the rays given below the "
                         "linearity space");
            }
        } else if (d == 0) {
            if (p == 0) {
                HalfSpace();
                for (const auto& v : shape_.linearity)
                    GeneratorRow02(&v);
            } else if (p < 0) {
                Line("The polyhedral cone is empty");
            }
        } else if (d == -1) {
            Line("The polyhedral cone is empty");
        }
    }

    void NoExtremeRays() {
        Line("The polyhedral cone has no extreme rays. The extremal faces");
        Put(EOL, "of minimal dimension are obtained adding to the rays the linearity space");
    }

    void HalfSpace() {
        Line("The polyhedral cone is a half space determined by the inequation written below.");
        Put(EOL, "Equivalently is the ray given below with the addition of the linearity space");
        Line("The linearity space is generated by the vectors ");
    }

    // Vectors in braces, `perLine` on every line but the first, which holds
    // one less; the caller has opened the first line.
    void VectorArray(const ElementArrayN<N>& list, int count, int perLine) {
        for (int k = 1; k <= count; ++k) {
            if (k == 1)
                Put("{{");
            else if (k % perLine == 0)
                Put(",", EOL, "  {");
            else
                Put(", {");
            Components(list.ee[k - 1].comps);
            Put("}");
        }
    }

    void ArrayOfFacets() {
        if (R4) Put(EOL);
        Put("1. ARRAY OF FACETS:");
        if (nFacets_ == 0) {
            if (R4) Line("There are no facets");
            return;
        }
        Put(EOL, "  ");
        VectorArray(r_.ineqs, nFacets_, R4 ? 3 : 4);
        Put("}");
    }

    void NumberedFacets() {
        Put(EOL, EOL, "2. NUMBERED LIST OF FACETS:", EOL);
        if (nFacets_ == 0) {
            if (R4) {
                Line("There are no facets");
                Put(EOL);
            }
            return;
        }
        for (int i = 0; i < nFacets_; ++i) {
            Put("  ", Num(i), ". {");
            Components(r_.ineqs.ee[i].comps);
            Put("}", EOL);
        }
        if (!R4) Put(EOL);
    }

    void ArrayOfRays() {
        if (R4) Put(EOL);
        Put("3. ARRAY OF RAYS", EOL);
        if (nRays_ == 0) {
            if (R4) {
                Line("There are no rays");
                Put(EOL);
            }
            return;
        }
        Put("  ");
        VectorArray(r_.rays, nRays_, R4 ? 3 : 4);
        if (R4 || s_->Back() == '}') Put("}");
    }

    void NumberedRays() {
        const bool withEnergy = r_.iType == InputType::Dirichlet && r_.pDim >= N - 1;
        Put(EOL, EOL);
        if (withEnergy) {
            Put("4. NUMBERED LIST OF RAYS AND THEIR ENERGY.");
            if (nRays_ == 0) {
                Line("There are no rays");
                Put(EOL);
                return;
            }
            if (energies_ == nullptr || static_cast<int>(energies_->size()) < nRays_)
                throw std::invalid_argument(
                    "the report of a Dirichlet result needs one energy per ray");
            int positive = 0;
            for (int r = 0; r < nRays_; ++r)
                if ((*energies_)[r].Sign() > 0) ++positive;
            Put(" Number of positive energies: ", Dec{positive}, EOL);
            for (int r = 0; r < nRays_; ++r) {
                Put("  ", Num(r), ". {");
                Components(r_.rays.ee[r].comps);
                Put("}.   E  = ", (*energies_)[r], EOL);
            }
            status_ = positive == 0 ? "All rays have non-positive energy"
                                    : std::to_string(positive) + " rays have positive energy";
            return;
        }
        Put("4. NUMBERED LIST OF RAYS", EOL);
        if (nRays_ == 0) {
            if (R4) {
                Line("There are no rays");
                Put(EOL);
            } else {
                Put("There are no rays");
            }
            return;
        }
        for (int r = 0; r < nRays_; ++r) {
            Put("  ", Num(r), ". {");
            Components(r_.rays.ee[r].comps);
            Put("}", EOL);
        }
    }

    // One line per element i: its incidences in parentheses, 14 numbers a
    // line, continuation lines aligned under the first number. The rays of
    // the facets close an empty list too once any number has been written.
    void NumberedIncidences(const ElementArrayN<N>& list, int count, bool closeOnlyNonEmpty) {
        bool anyNumber = false;
        for (int i = 0; i < count; ++i) {
            const ElementN<N>& e = list.ee[i];
            Put(EOL, "  ", Num(i), ". ");
            // Under the first number: past "  ", the head "i. " and the parenthesis.
            const Blanks indent{2 + Width(Num(i)) + 2 + 1};
            const int n = KerCount<N>(e);
            for (int t = 0, onLine = 0; t < n; ++t, ++onLine) {
                if (t == 0) {
                    Put("(");
                } else if (onLine == 14) {
                    Put(EOL, indent);
                    onLine = 0;
                } else {
                    Put(", ");
                }
                Put(Num(e.ker[t]));
                anyNumber = true;
            }
            if (closeOnlyNonEmpty ? n > 0 : anyNumber) Put(")");
        }
    }

    // The same incidences as one brace-nested array; a line ends once more
    // than `maxPerLine` numbers stand on it. Elements without incidences are
    // passed over, and only the last element closes the array.
    void IncidenceArray(const ElementArrayN<N>& list, int count, int maxPerLine) {
        Put(EOL, EOL, "  {");
        int written = 0;
        for (int i = 0; i < count; ++i) {
            const ElementN<N>& e = list.ee[i];
            const int n = KerCount<N>(e);
            if (n == 0) continue;
            Put("{");
            for (int t = 0; t < n; ++t)
                Put(Num(e.ker[t]), t == n - 1 ? "}" : ", ");
            written += n;
            if (i == count - 1) {
                Put("}");
            } else if (written > maxPerLine) {
                Put(",", EOL, "  ");
                written = 0;
            } else {
                Put(", ");
            }
        }
    }

    void RaysOfFacets() {
        Put(EOL, EOL, "5. IN EACH LINE i, THE RAYS CONTAINED IN THE FACET i, WHERE", EOL);
        if (R4)
            Put("INDEX i REFERS TO LIST 2, AND THE INDEXES BETWEEN PARENTHESES REFER TO LIST 4");
        else
            Put("INDEX i REFERS TO LIST 2, AND THE INDEXES BETWEEN PARENTHESES", EOL,
                "REFER TO LIST 4");
        Put(EOL, "BELOW THIS, THE SAME LIST NON-NUMBERED");
        if (nFacets_ == 0) {
            if (R4) {
                Line("There are no inequations");
                Put(EOL);
                IncidenceArray(r_.ineqs, nFacets_, 12);
            }
            return;
        }
        NumberedIncidences(r_.ineqs, nFacets_, false);
        IncidenceArray(r_.ineqs, nFacets_, 12);
    }

    void FacetsOfRays() {
        Put(EOL, EOL, "6. IN EACH LINE i, THE FACETS CONTAINING THE RAY i, WHERE INDEX i", EOL);
        if (R4)
            Put("REFERS TO LIST 4, AND THE INDEXES BETWEEN PARENTHESES REFER TO LIST 2");
        else
            Put("REFERS TO LIST 4, AND THE INDEXES BETWEEN PARENTHESES", EOL, "REFER TO LIST 2");
        Put(EOL, "BELOW THIS, THE SAME LIST NON-NUMBERED");
        if (nRays_ == 0) {
            if (R4) {
                Line("There are no inequations");
                Put(EOL);
            }
            return;
        }
        NumberedIncidences(r_.rays, nRays_, true);
        IncidenceArray(r_.rays, nRays_, R4 ? 10 : 12);
    }

    // Seven edges a line; every edge as the numbers of its two facets.
    void Edges(const PairArray& pa, int lastEdge) {
        Put(EOL, EOL, "7. ARRAY OF EDGES  (number of edges: ", Dec{int64_t{lastEdge} + 1},
            "), WHERE EACH EDGE", EOL);
        Put("IS DESCRIBED BY THE TWO INCIDENT FACETS, AS NUMBERED IN LIST 2 ", EOL, "  ");
        // Only the entries the list holds are printed, whatever lastEdge claims.
        const int last = std::min(lastEdge, static_cast<int>(pa.size()) - 1);
        if (last < 0) return;
        Put("{");
        for (int e = 0, onLine = 0; e <= last; ++e) {
            Put("{", Num(pa[e][0]), ", ", Num(pa[e][1]), "}");
            if (e == last) break;
            Put(", ");
            if (++onLine == 7) {
                Put(EOL, "  ");
                onLine = 0;
            }
        }
        Put("}");
    }
};

} // namespace

ReportText ComposeReport(const ConeResult03& result, const PairArray& edgesListI, int lastEdge,
                         const VectBI* energies, ReportLayout layout) {
    return ReportWriter<4>(result, energies).Compose(&edgesListI, lastEdge, layout);
}

ReportText ComposeReport(const ConeResult02& result, const VectBI* energies, ReportLayout layout) {
    return ReportWriter<3>(result, energies).Compose(nullptr, -1, layout);
}

template <int N> VectBI RayEnergies(const ElementArrayN<N>& rays, const MatrixBIN<N>& qForm) {
    const int n = LiveCount<N>(rays);
    VectBI energies(n);
    VectBIN<N> qr;
    for (int r = 0; r < n; ++r) {
        MatVectBI<N>(qForm, rays.ee[r].comps, qr);
        ScalarProdBI<N>(rays.ee[r].comps, qr, energies[r]);
    }
    return energies;
}

template VectBI RayEnergies<4>(const Element03Array&, const Matrix0303BI&);
template VectBI RayEnergies<3>(const Element02Array&, const Matrix0202BI&);

std::string WithLfLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

} // namespace pc
