#pragma once
// polycone-cli's interrupts and check points: SIGINT and SIGTERM raise the stop
// flag, which the run looks at between its steps; a second interrupt, or
// memory running out for good, ends the process with composed last words.
// The tests' pauses (POLYCONE_CLI_TEST_PAUSE) wait here too.

#include <atomic>
#include <string>

namespace pc {

extern std::atomic<bool> stopRequested;

// Installs the handlers, with last words that name no file yet: before
// joining other processes, so that an interrupt during the launcher's
// start-up is answered like any other.
void CatchInterrupts();
// Composes the last words about `file`.
void InstallSignalHandlers(const std::string& file);

// Every output is in place: under mpirun, an interrupt from now on is told
// as coming too late to stop anything.
void OutputsComplete();

// `message` is the one an interrupt under mpirun already told at once.
bool ToldAtOnce(const std::string& message);

// Throws Failure after an interrupt or when GMP's reserve was used.
void CheckPoint(const std::string& path);

// The phase the tests asked to pause at, or nullptr.
extern const char* pausePhase;

void TestPause(const char* phase);

} // namespace pc
