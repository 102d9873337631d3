#pragma once
// The report text of the Data Window: a header, a statement about the cone and
// numbered lists of facets, rays, incidences and (for a pointed cone spanning
// R^4) edges, in brace-nested form that pastes into computer-algebra software.
// Lines end with CR LF unless the caller asks for LF; every number shown to
// the user counts from 1.
//
// The wording, the blanks and the line breaks are the system's own and differ
// on purpose between R^4 and R^3; users' scripts read them.

#include "engine/cone_result.h"

#include <string>

namespace pc {

struct ReportText {
    std::string text;   // the whole report, in the line ends of its ReportLayout
    std::string status; // the status-bar text the writers set (energies), "" for none
};

// The window keeps CR LF. A text file or a Python string gets LF, composed so
// rather than converted afterwards: at 10^5 rays the text is tens of
// megabytes and a converted copy would stand beside it. The text is the same
// as WithLfLineEnds of the CR LF text, plus a last line end when asked.
struct ReportLayout {
    bool lf = false;            // LF line ends instead of CR LF
    bool lastLineEnded = false; // as a text file: the last line ends with a line end too
};

// R^4. edgesListI[0..lastEdge] (the facets of every edge) is listed when the
// cone is pointed and spans R^4. The result's energies (one per ray,
// otherwise std::invalid_argument) are listed for a Dirichlet result with
// pDim >= 3.
ReportText ComposeReport(const ConeResult03& result, const PairArray& edgesListI, int lastEdge,
                         ReportLayout layout = {});

// R^3: no edges; energies as above, for a Dirichlet result with pDim >= 2.
ReportText ComposeReport(const ConeResult02& result, ReportLayout layout = {});

// The report after a failed computation.
inline constexpr const char* kFailedReportText = "THE POLYHEDRAL CONE IS {0}";

// The same text with LF line ends, for an editor that keeps lines.
std::string WithLfLineEnds(const std::string& text);

} // namespace pc
