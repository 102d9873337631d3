#include "core/bigint.h"

namespace pc {

bool BigInt::Assign(const std::string& decimal) {
    std::size_t i = (!decimal.empty() && decimal[0] == '-') ? 1 : 0;
    if (i == decimal.size()) return false;
    for (std::size_t k = i; k < decimal.size(); ++k)
        if (decimal[k] < '0' || decimal[k] > '9') return false;
    return mpz_set_str(v_, decimal.c_str(), 10) == 0;
}

std::string BigInt::ToString() const {
    // mpz_sizeinbase may overestimate by one; size the buffer for the sign and
    // the terminating NUL and trim afterwards, so any length is produced in full.
    std::string s(mpz_sizeinbase(v_, 10) + 2, '\0');
    mpz_get_str(s.data(), 10, v_);
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
}

} // namespace pc
