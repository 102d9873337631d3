#pragma once
// Big integers in decimal in GoogleTest's failure messages.

#include "core/bigint.h"

#include <ostream>

namespace pc {
inline void PrintTo(const BigInt& x, std::ostream* os) {
    *os << x.ToString();
}
} // namespace pc
