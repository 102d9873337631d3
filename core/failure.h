#pragma once
// The two kinds of failure of the Qt-free core. TPolyError carries a message
// for the user (bad input, a stopped computation); a failed consistency check
// is a TPolyError whose message names the check, its unit and its line, as
// users quote it back to us.

#include <stdexcept>
#include <string>

namespace pc {

class TPolyError : public std::runtime_error {
  public:
    explicit TPolyError(const std::string& message) : std::runtime_error(message) {}
};

inline TPolyError CheckFailure(const std::string& text, const char* unit, int line) {
    return TPolyError(text + " (" + unit + ", line " + std::to_string(line) + ")");
}

// The default system beep. The core only asks for it; the window installs the
// real one, the command-line tool leaves it silent.
using BeepHandler = void (*)();
void SetBeepHandler(BeepHandler handler);
void SystemBeep();

} // namespace pc
