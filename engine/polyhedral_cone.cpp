#include "engine/polyhedral_cone.h"

namespace pc {

template <int N> PolyhedralCone<N>::PolyhedralCone() {}

template <int N>
std::string PolyhedralCone<N>::ComputePolyhedralCone(int, const VectArrayBIN<N>&, bool) {
    return "not available yet";
}

template class PolyhedralCone<4>;
template class PolyhedralCone<3>;

} // namespace pc
