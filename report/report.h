#pragma once
// The report text of the Data Window: a header, a statement about the cone and
// numbered lists of facets, rays, incidences and (for a pointed cone spanning
// R^4) edges, in brace-nested form that pastes into computer-algebra software.
// Lines end with CR LF; every number shown to the user counts from 1.
//
// The wording, the blanks and the line breaks are the system's own and differ
// on purpose between R^4 and R^3; users' scripts read them.

#include "model/cone_result.h"

#include <string>

namespace pc {

struct ReportText {
    std::string text;   // the whole report, CR LF line ends
    std::string status; // the status-bar text the writers set (energies), "" for none
};

// R^4. edgesListI[0..lastEdge] (the facets of every edge) is listed when the
// cone is pointed and spans R^4. energies[r] is the energy of ray r; it is
// required (at least one entry per ray, otherwise std::invalid_argument) for a
// Dirichlet result with pDim >= 3, and read for nothing else.
ReportText ComposeReport(const ConeResult03& result, const PairArray& edgesListI, int lastEdge,
                         const VectBI* energies = nullptr);

// R^3: no edges; energies as above, for a Dirichlet result with pDim >= 2.
ReportText ComposeReport(const ConeResult02& result, const VectBI* energies = nullptr);

// E(r) = r · (Q r) for every ray of the list, exactly.
template <int N> VectBI RayEnergies(const ElementArrayN<N>& rays, const MatrixBIN<N>& qForm);
extern template VectBI RayEnergies<4>(const Element03Array&, const Matrix0303BI&);
extern template VectBI RayEnergies<3>(const Element02Array&, const Matrix0202BI&);

// The report after a failed computation.
inline constexpr const char* kFailedReportText = "THE POLYHEDRAL CONE IS {0}";

// The same text with LF line ends (the command-line tool prints it so).
std::string WithLfLineEnds(const std::string& text);

} // namespace pc
