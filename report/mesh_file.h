#pragma once
// The polytope of a pointed cone spanning R^4 as a mesh: the section of the
// cone where its cut form is 1, in the three coordinates the main window draws
// (rows 1 to 3 of the left multiplication by the cut form as a quaternion,
// divided by row 0, so that a cut form (1, 0, 0, 0) keeps x1/x0, x2/x0, x3/x0).
// The coordinates are exact rationals until they are written as doubles; every
// face is turned counter-clockwise seen from outside.
//
// OFF and OBJ get one polygon per facet, STL (binary) the fan triangles of
// every facet with their outward normals.

#include "engine/cone_result.h"

#include <string>

namespace pc {

enum class TMeshFormat { Off, Obj, Stl };

// The facets' incidence lists must be in cyclic order (GatherEdgesAndOrderRaysInFacets,
// which ExtractPolytope runs). Throws TPolyError when the result is not a
// pointed cone spanning R^4 with a cut form positive on every ray, or a facet
// has fewer than three rays.
std::string WriteMesh(const ConeResult03& result, TMeshFormat format);

} // namespace pc
