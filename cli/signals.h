#pragma once
// polycone-cli's interrupts and check points: SIGINT and SIGTERM raise the stop
// flag, which the run looks at between its steps; a second interrupt, or
// memory running out for good, ends the process with composed last words.
// The tests' pauses (POLYCONE_CLI_TEST_PAUSE) wait here too.

#include <atomic>
#include <string>

namespace pc {

extern std::atomic<bool> stopRequested;

// Composes the last words about `file` and installs the handlers.
void InstallSignalHandlers(const std::string& file);

// Throws Failure after an interrupt or when GMP's reserve was used.
void CheckPoint(const std::string& path);

// The phase the tests asked to pause at, or nullptr.
extern const char* pausePhase;

void TestPause(const char* phase);

} // namespace pc
