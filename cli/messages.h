#pragma once
// What polycone-cli tells on standard error, its exit statuses, and the
// failure that ends a run.

#include <string>

namespace pc {

inline const char* const kProgram = "polycone-cli";

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsageError = 2 };

struct Failure {
    std::string message; // empty when the messages already said why
};

// "polycone-cli: text" on stderr, at once: a correction of the input is worth
// seeing even when the run fails later.
void Say(const std::string& text);

} // namespace pc
