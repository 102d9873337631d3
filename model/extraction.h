#pragma once
// From the exact result of a pointed cone spanning R^4 to the polytope that is
// drawn: the section of the cone by the hyperplane where the cut form is 1.
// Its vertices are the extreme rays, its faces the facets. The steps fill
// PolytopeData in the order the after-computing work runs them
// (ExtractPolytope); the view changes re-run SetScaleMatrix and
// ApplySpaceMatrix on their own.
//
// The edge search only looks at pairs of facets that share a ray, and the
// facets of an edge are found by walking the members of the incidence sets, so
// that a polytope with thousands of facets costs about as many steps as it has
// incidences; the results (edges, their order, the start of every facet cycle)
// are those of testing every pair of facets in index order.

#include "core/drawing.h"
#include "engine/cone_result.h"

#include <random>

namespace pc {

// The drawing data of the document's polytope.
struct PolytopeData {
    int32_t lastEdge = -1;        // index of the last edge, -1 when none
    PairArray edgesListR;         // edge e as its two end rays (into rays)
    PairArray edgesListI;         // edge e as its two facets (into ineqs), smaller first
    Vector03 cutForm{1, 0, 0, 0}; // of length 1
    Matrix0303 M4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; // row 0 = cutForm
    Vector3 axesScales{1, 1, 1}; // stretch of each drawing axis (the scale cursors)
    Matrix0303 MScale{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Matrix0303 MScaleInv{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    VertDataList vDataBase; // ray r as doubles, in the cone's own coordinates
    VertDataList vData;     // ray r in drawing coordinates (w = 1)
    TriangleList trData;    // fan triangles of every facet
    FacetRList fData;       // one record per facet
};

// Boundary segments of one facet found so far while gathering the edges.
struct SegsInFacet {
    int32_t lst = -1; // last segment, -1 when none
    PairArray ss;
};

// Texts the after-computing work shows for the failures of these steps.
inline constexpr const char* kFailedComputationOfEdges = "Failed computation of edges";
inline constexpr const char* kBadChoiceOfCutForm = "My error: Bad choice of cut form";
inline constexpr const char* kFailedEnumerationOfEdges = "Failed enumeration of edges";

// Builds edgesListR and lastEdge and puts every facet's ker into cyclic order
// (a facet whose segments cannot be chained is emptied: last = -1). False when
// there are fewer than two facets, or when a facet's incidence list is not a
// list of rays of the result; true without doing anything when pDim < 3.
bool GatherEdgesAndOrderRaysInFacets(ConeResult03& result, PolytopeData& poly);

// Orders the rays of one facet along the chain of its segments.
void OrderRaysInFacet(Element03& facet, const SegsInFacet& segments);

// The engine's cut form as doubles of length 1 (unchanged when about zero).
Vector03 UnitCutForm(const Vect03BI& cutForm);

void StoreExtremeRaysAsDouble(const ConeResult03& result, PolytopeData& poly);

// Fan triangles of every facet with at least three rays, and a random base
// colour for each of those facets: every channel 24 + a uniform draw in 0..99.
// The window seeds the generator from the clock; tests pass a seeded one.
void StoreTrianglesData(const ConeResult03& result, PolytopeData& poly, std::mt19937& rng);
void StoreTrianglesData(const ConeResult03& result, PolytopeData& poly);

// M4 := left multiplication by the unit quaternion cutForm; row 0 is cutForm.
void MRotFromCutForm(PolytopeData& poly);

// MScale := diag(1, axesScales), MScaleInv its inverse.
void SetScaleMatrix(PolytopeData& poly);

// vData, the facet normals and barycentres from vDataBase, the 1-forms, M4 and
// MScale. False (stopping at that vertex) when the cut form M4 row 0 is not
// positive on some ray.
bool ApplySpaceMatrix(const ConeResult03& result, PolytopeData& poly);

// edgesListI from edgesListR and the rays' incidence sets. False when there
// are fewer than two edges or an edge does not lie on exactly two facets.
bool ComputeEdgesI(const ConeResult03& result, PolytopeData& poly);

// What the after-computing work learns from the steps that may fail softly.
struct ExtractionOutcome {
    bool placed = false;        // ApplySpaceMatrix succeeded: the polytope can be drawn
    bool facetsOfEdges = false; // ComputeEdgesI succeeded
};

// Every step for a pointed cone spanning R^4, in the order of the
// after-computing work: edges and cycles (throws TPolyError
// kFailedComputationOfEdges), unit cut form, vertices, triangles and colours,
// scale matrix, rotation, drawing coordinates, facets of every edge. The
// caller shows kBadChoiceOfCutForm when !placed and kFailedEnumerationOfEdges
// when !facetsOfEdges.
ExtractionOutcome ExtractPolytope(ConeResult03& result, PolytopeData& poly, std::mt19937& rng);
ExtractionOutcome ExtractPolytope(ConeResult03& result, PolytopeData& poly);

// Only the exact steps, for a caller that draws nothing (the report, the
// lists of polycone-cli and of the Python module): edges and cycles (throws
// as above), then the facets of every edge, the same as ExtractPolytope's.
// The drawing data stay empty and placed false; at 10^5 rays they would take
// a fifth of the memory of the exact result.
ExtractionOutcome ExtractEdges(ConeResult03& result, PolytopeData& poly);

} // namespace pc
