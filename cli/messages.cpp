// polycone-cli's messages on standard error.

#include "cli/messages.h"

#include "cli/progress.h"

#include <cstdio>

namespace pc {

void Say(const std::string& text) {
    EndPhases(); // a message gets a line of its own
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

} // namespace pc
