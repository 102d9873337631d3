#pragma once
// What the report and JSON say about the Dirichlet domain of hyperbolic data
// (dirichlet/hyperbolic.h), after the seven lists: the kind of every ray,
// whether the domain has finite volume and how large it is, and the pairing of
// its facets. Nothing of it is written for other data.

#include "dirichlet/hyperbolic.h"

#include <string>

namespace pc {

// The report's last section (8 in R^4, 7 in R^3), numbered as the lists
// (from 1), starting with the
// blank line that separates it from list 7 and ending without a line end
// (lf: LF line ends, otherwise CR LF). "" when the data are not hyperbolic.
template <int N> std::string HyperbolicReportText(const THyperbolicDomain<N>& domain, bool lf);

// The members of the JSON object "hyperbolic" (indices from 0, integers
// exact, the volume as a decimal string or null when infinite), the object's
// braces included, at the given indentation. "" when the data are not
// hyperbolic.
template <int N>
std::string HyperbolicJson(const THyperbolicDomain<N>& domain, const std::string& indent);

// The domain of a Dirichlet result of `data` (read for its word length from
// the result's), analysed when the data are hyperbolic; hyperbolic is false
// otherwise. What every front end shows.
template <int N>
THyperbolicDomain<N> DomainOf(const ConeResult<N>& result, const DirichletData<N>& data);

// The volume (R^4) or area (R^3) as the outputs print it: 12 significant
// digits (the computation is in double precision), "infinite" otherwise.
template <int N> std::string VolumeText(const THyperbolicDomain<N>& domain);

extern template std::string HyperbolicReportText<4>(const THyperbolicDomain<4>&, bool);
extern template std::string HyperbolicReportText<3>(const THyperbolicDomain<3>&, bool);
extern template std::string HyperbolicJson<4>(const THyperbolicDomain<4>&, const std::string&);
extern template std::string HyperbolicJson<3>(const THyperbolicDomain<3>&, const std::string&);
extern template THyperbolicDomain<4> DomainOf<4>(const ConeResult03&, const DirichletData03&);
extern template THyperbolicDomain<3> DomainOf<3>(const ConeResult02&, const DirichletData02&);
extern template std::string VolumeText<4>(const THyperbolicDomain<4>&);
extern template std::string VolumeText<3>(const THyperbolicDomain<3>&);

} // namespace pc
