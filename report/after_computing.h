#pragma once
// The work that follows every successful computation, the same for the main
// window, polycone-cli and the Python module: for a pointed cone spanning R^4
// the rays of every facet put in cyclic order and the polytope extracted
// (edges, drawing data), then the report text and the rewritten constraints
// editor text. The callers keep only what is theirs: the window draws and
// warns, the command line and the module turn a failed extraction into an
// error (FirstFailure).
//
// It lives with the report text rather than in model/ because it composes
// that text, and report/ sits above model/: every arrow still points down.

#include "engine/cone_result.h"
#include "model/extraction.h"
#include "report/report.h"

#include <random>
#include <string>

namespace pc {

// What the caller wants besides the ordering of the facets' rays, which the
// report and the polytope both need.
struct AfterComputingParts {
    bool polytope = true; // the edges and drawing data, even without the report
    bool drawing = true;  // false: only the edges and cycles, for a caller that draws nothing
    bool report = true;
    bool editor = true; // the constraints editor's text
    ReportLayout reportLayout{};
    // false: the result's incidence sets (Z) are released once the polytope
    // is extracted and the free memory is handed back to the system, before
    // the report is composed; for a caller that reads nothing of the sets
    // afterwards (the lists, ker, stay). At 10^5 rays the sets and the
    // engine's freed blocks are as large as the report's text.
    bool keepIncidenceSets = true;
};

struct AfterComputingOutput {
    // The cone is pointed and spans R^4 and the polytope was extracted into
    // the caller's PolytopeData (the facets' rays are then in cyclic order).
    bool extracted = false;
    ExtractionOutcome extraction; // read only when extracted
    ReportText report;            // when asked for
    std::string editorText;       // when asked for; CR LF line ends

    // The window's warning for an extraction that failed softly, for a caller
    // that may not pass the result off as a success; drawing when the picture
    // is made (the placing is done in doubles, which entries past 2^53 can
    // defeat while the exact lists are sound), edgesNeeded when the facets of
    // the edges are used. nullptr when nothing failed.
    const char* FirstFailure(bool drawing, bool edgesNeeded) const;
};

// The extraction's colours are drawn from rng, from a generator seeded by the
// clock when it is nullptr. Throws TPolyError kFailedComputationOfEdges when
// the edges cannot be gathered; poly is left alone in R^3.
template <int N>
AfterComputingOutput AfterComputing(ConeResult<N>& result, PolytopeData& poly,
                                    const AfterComputingParts& parts, std::mt19937* rng = nullptr);
extern template AfterComputingOutput AfterComputing<4>(ConeResult03&, PolytopeData&,
                                                       const AfterComputingParts&, std::mt19937*);
extern template AfterComputingOutput AfterComputing<3>(ConeResult02&, PolytopeData&,
                                                       const AfterComputingParts&, std::mt19937*);

} // namespace pc
