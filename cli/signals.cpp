// polycone-cli's signal handlers, last words and check points.

#include "cli/signals.h"

#include "cli/messages.h"
#include "cli/mpi_driver.h"
#include "cli/output_file.h"
#include "core/memory.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

namespace pc {

std::atomic<bool> stopRequested{false};

namespace {

constexpr char kTooLateMessage[] =
    "Interrupted once every output was complete; they are, though mpirun ends with status 1";

// The last words of an exit from a signal handler or from core/memory.h's
// last resort, composed beforehand: only write and unlink are allowed there.
char terminatedText[512];
char outOfMemoryText[512];
char tooLateText[512];

// mpirun answers an interrupt with status 1 whatever its processes do, and
// kills them when they do not end at once: rank 0 (the one that writes)
// tells what the interrupt met as it comes, not at the end.
bool tellAtOnce = false;
std::atomic<bool> complete{false};
std::atomic<bool> told{false};

void ComposeLastWords(char (&buffer)[512], const std::string& file, const char* message) {
    const std::string text =
        std::string(kProgram) + ": " + (file.empty() ? "" : file + ": ") + message + "\n";
    const std::size_t n = std::min(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void LastWords(const char* text) {
    RemoveTemporaryFiles();
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
}

extern "C" void OnInterrupt(int) {
    if (!stopRequested.exchange(true)) {
        if (tellAtOnce && !told.exchange(true)) {
            const char* text = complete.load() ? tooLateText : terminatedText;
            [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
        }
        return;
    }
    // A second interrupt: the first one was not answered quickly enough.
    LastWords(terminatedText);
    _exit(kFailure);
}

void OnMemoryLastResort() {
    LastWords(outOfMemoryText);
}

} // namespace

// No SA_RESTART: a write blocked on a pipe returns, so that an interrupt is
// answered while the reader of standard output does not read.
void CatchInterrupts() {
    ComposeLastWords(terminatedText, "", "Terminated by user");
    ComposeLastWords(outOfMemoryText, "", "Not enough memory");
    tellAtOnce = RanksOfLauncher() > 0 && RankOfLauncher() == 0;
    SetMemoryLastWords(OnMemoryLastResort);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Past the file size limit a write then fails with "File too large"
    // instead of the signal killing the process half-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
}

// The handler may read the last words at any moment: they change with the
// interrupts held back.
void InstallSignalHandlers(const std::string& file) {
    const TInterruptsHeld held;
    ComposeLastWords(terminatedText, file, "Terminated by user");
    ComposeLastWords(outOfMemoryText, file, "Not enough memory");
    ComposeLastWords(tooLateText, file, kTooLateMessage);
}

void OutputsComplete() {
    complete = true;
}

bool ToldAtOnce(const std::string& message) {
    static const std::string terminated = "Terminated by user";
    return told.load() && message.size() >= terminated.size() &&
           message.compare(message.size() - terminated.size(), terminated.size(), terminated) == 0;
}

// Between the steps of a run: an interrupt or a GMP allocation served from
// the reserve since the last look ends the run here.
void CheckPoint(const std::string& path) {
    if (stopRequested.load()) throw Failure{path + ": Terminated by user"};
    ThrowIfMemoryExhausted();
}

// POLYCONE_CLI_TEST_PAUSE=PHASE stops the run at PHASE (reading, computing,
// composing, writing, printing, finished) with "paused at PHASE" on stderr
// until a signal comes: the tests interrupt every phase without depending on
// the machine's speed.
const char* pausePhase = nullptr;

void TestPause(const char* phase) {
    if (!pausePhase || std::strcmp(pausePhase, phase) != 0) return;
    pausePhase = nullptr;
    std::fprintf(stderr, "%s: paused at %s\n", kProgram, phase);
    const timespec tick{0, 1000000};
    while (!stopRequested.load())
        nanosleep(&tick, nullptr);
}

} // namespace pc
