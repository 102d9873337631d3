#include "report/after_computing.h"

#include "core/memory.h"
#include "model/form_document.h"

namespace pc {

const char* AfterComputingOutput::FirstFailure(bool drawing, bool edgesNeeded) const {
    if (!extracted) return nullptr;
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
                                    const MatrixBIN<N>* qForm, const AfterComputingParts& parts,
                                    std::mt19937* rng) {
    AfterComputingOutput out;
    if constexpr (N == 4) {
        if (result.PointedFullDimensional() && (parts.polytope || parts.report)) {
            out.extraction = !parts.drawing ? ExtractEdges(result, poly)
                             : rng          ? ExtractPolytope(result, poly, *rng)
                                            : ExtractPolytope(result, poly);
            out.extracted = true;
        }
    }
    if (!parts.keepIncidenceSets) {
        ReleaseIncidenceSets<N>(result.ineqs);
        ReleaseIncidenceSets<N>(result.rays);
        ReturnFreeMemory();
    }
    if (parts.report) {
        // The report reads the energies only here; they cost a product per ray.
        VectBI energies;
        const VectBI* withEnergies = nullptr;
        if (result.iType == InputType::Dirichlet && result.pDim >= N - 1 && qForm) {
            energies = RayEnergies<N>(result.rays, *qForm);
            withEnergies = &energies;
        }
        if constexpr (N == 4)
            out.report = ComposeReport(result, poly.edgesListI, out.extracted ? poly.lastEdge : -1,
                                       withEnergies, parts.reportLayout);
        else
            out.report = ComposeReport(result, withEnergies, parts.reportLayout);
    }
    if (parts.editor) out.editorText = EditorText<N>(result, result.iType);
    return out;
}

template AfterComputingOutput AfterComputing<4>(ConeResult03&, PolytopeData&, const Matrix0303BI*,
                                                const AfterComputingParts&, std::mt19937*);
template AfterComputingOutput AfterComputing<3>(ConeResult02&, PolytopeData&, const Matrix0202BI*,
                                                const AfterComputingParts&, std::mt19937*);

} // namespace pc
