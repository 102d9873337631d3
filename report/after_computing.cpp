/*
 * Runs the work that follows a computation, in a fixed order. In R^4, when the cone is pointed and
 * full-dimensional and the polytope or the report is asked for, it extracts either the edges alone
 * or the whole polytope into the caller's PolytopeData. It then releases the incidence sets if
 * asked, and only then composes the report and the editor text. The R^4 report reads the edge list
 * written by the extraction. FirstFailure later reads the extraction outcome stored in the output.
 */
#include "report/after_computing.h"

#include "core/memory.h"
#include "model/form_document.h"

namespace pc {

const char* AfterComputingOutput::FirstFailure(bool drawing, bool edgesNeeded) const {
    // With no extraction there is nothing that could have failed, so nullptr comes back even when
    // drawing or edges are asked about.
    if (!extracted) return nullptr;
    // Placing is checked before the edges, so when both failed and both are asked about, only the
    // drawing warning is returned.
    if (drawing && !extraction.placed) return kBadChoiceOfCutForm;
    if (edgesNeeded && !extraction.facetsOfEdges) return kFailedEnumerationOfEdges;
    return nullptr;
}

namespace {

template <int N> void ReleaseIncidenceSets(ElementArrayN<N>& list) {
    for (ElementN<N>& e : list.ee)
        e.Z = BigSet();
}

} // namespace

template <int N>
AfterComputingOutput AfterComputing(ConeResult<N>& result, PolytopeData& poly,
                                    const AfterComputingParts& parts, std::mt19937* rng) {
    AfterComputingOutput out;
    if constexpr (N == 4) {
        if (result.PointedFullDimensional() && (parts.polytope || parts.report)) {
            // When no drawing is wanted, only the edges and cycles are extracted. Otherwise the
            // caller's generator is used when given, else the overload without one.
            out.extraction = !parts.drawing ? ExtractEdges(result, poly)
                             : rng          ? ExtractPolytope(result, poly, *rng)
                                            : ExtractPolytope(result, poly);
            out.extracted = true;
        }
    }
    // Releasing the sets comes after extraction and before the report, so the report is composed
    // with the freed memory already returned.
    if (!parts.keepIncidenceSets) {
        ReleaseIncidenceSets<N>(result.ineqs);
        ReleaseIncidenceSets<N>(result.rays);
        ReturnFreeMemory();
    }
    if (parts.report) {
        if constexpr (N == 4)
            out.report = ComposeReport(result, poly.edgesListI, out.extracted ? poly.lastEdge : -1,
                                       parts.reportLayout);
        else
            out.report = ComposeReport(result, parts.reportLayout);
    }
    if (parts.editor) out.editorText = EditorText<N>(result, result.iType);
    return out;
}

template AfterComputingOutput AfterComputing<4>(ConeResult03&, PolytopeData&,
                                                const AfterComputingParts&, std::mt19937*);
template AfterComputingOutput AfterComputing<3>(ConeResult02&, PolytopeData&,
                                                const AfterComputingParts&, std::mt19937*);

} // namespace pc
