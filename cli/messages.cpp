// polycone-cli's messages on standard error.

#include "cli/messages.h"

#include <cstdio>

namespace pc {

void Say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

} // namespace pc
