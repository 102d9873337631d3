#pragma once
// What lies under the mouse in the drawing pane: the facet, or one of that
// facet's vertices or edges when the mouse is within 4 pixels of it. The
// answer is a status-bar text with the exact data, numbered from 1 as in the
// Data Window, and a white highlight that the window draws over the pane's
// image only, never into the renderer's image, so that showing the image
// again removes it.
//
// The highlighted vertex and edge are kept in the window's TViewState
// (infVertex, infEdge); the functions return what changes on the pane
// (PickOutcome) and never touch the image.

#include "core/types.h"
#include "engine/cone_result.h"
#include "model/extraction.h"
#include "model/view_state.h"
#include "render/render_surface.h"

#include <string>

namespace pc {

inline constexpr double kPickRadius = 4; // pixels

// A highlight to draw on the pane with a white pen of width 1.
struct PaneHighlight {
    enum Kind { None, Circle, Segment } kind = None;
    IntRect box{};         // Circle: the ellipse's bounding square (x-3, y-3)-(x+3, y+3)
    IntPoint from{}, to{}; // Segment: the edge's two projected ends
};

// The window first removes the highlight it shows when removeHighlight is set
// (it shows the image again), then draws `highlight` when it is not None, and
// sets the status bar to `status` when setStatus is set.
struct PickOutcome {
    bool removeHighlight = false;
    PaneHighlight highlight;
    bool setStatus = false;
    std::string status;
};

// The texts of the status bar.
std::string FacetText(const ConeResult03& result, int32_t i);
std::string VertexText(const ConeResult03& result, int32_t i);
std::string EdgeText(const ConeResult03& result, int32_t i, int32_t j);

// Facet i: its text; a highlighted vertex or edge is removed and forgotten.
void InfoFacet(TViewState& s, const ConeResult03& result, int32_t i, PickOutcome& out);
// Vertex i: a circle and its text when it is not the highlighted vertex and
// can be placed on the pane, otherwise an empty text; no edge stays highlighted.
void InfoRay(TViewState& s, const TRenderSurface& rst, const ConeResult03& result,
             const VertDataList& vData, int32_t i, PickOutcome& out);
// The edge between vertices i and j, likewise.
void InfoEdge(TViewState& s, const TRenderSurface& rst, const ConeResult03& result,
              const VertDataList& vData, int32_t i, int32_t j, PickOutcome& out);

// The object under pt. Candidates are only the picked facet's own vertices
// and edges, in the order of its cyclic ray list k_0..k_n: k_n, then k_0, then
// the closing edge (k_n, k_0), then for m = 1..n the vertex k_m and the edge
// (k_(m-1), k_m); the first one within 4 pixels wins (an edge only where the
// foot of the perpendicular lies strictly inside it). pt and radius are in
// the renderer's pixels: on a screen of device pixel ratio r the window
// renders at device resolution and asks for the radius of 4 of its pixels, 4r.
PickOutcome HighlightPickedObject(TViewState& s, const TRenderSurface& rst,
                                  const ConeResult03& result, const PolytopeData& poly, IntPoint pt,
                                  double radius = kPickRadius);

} // namespace pc
