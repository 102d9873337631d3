#pragma once
// What polycone-cli --help prints.

namespace pc {

extern const char* const kHelpText;

} // namespace pc
