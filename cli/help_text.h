#pragma once
// What polycone-cli --help prints, and the output formats it knows.

#include <string>

namespace pc {

extern const char* const kHelpText;

// "report, cdd, ine, ext, json, off, obj, stl", for messages.
extern const char* const kOutputFormats;

bool IsOutputFormat(const std::string& name);

} // namespace pc
