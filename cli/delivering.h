#pragma once
// polycone-cli delivers what it composed: the files of -o and --png, written
// atomically, then the status lines and standard output.

#include "cli/composing.h"
#include "cli/options.h"

#include <string>
#include <vector>

namespace pc {

// Writes the files (complete, under temporary names), renames them into
// place unless an interrupt came first, then prints the notes and the
// standard output. Signals are held back from the last look at the flag to
// the last rename, so an interrupt either prevents every rename or comes
// after them.
void Deliver(const TOutputs& out, const TOptions& o, const std::string& path,
             const std::vector<std::string>& notes);

// Writes text to standard output; kSuccess, or kFailure after telling why.
int PrintText(const std::string& text);

} // namespace pc
