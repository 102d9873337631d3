#pragma once
// The one-line progress display of polycone-cli on standard error: the phase
// of the run (reading, finishing, writing), and while it computes how many
// constraints (or, of a Dirichlet run, about how many words; of an orbit run,
// how much of the ball) are done, of how many, the time since the start, the
// rate and an estimate of the time left. Redrawn at most ten times a second
// and erased when the display ends, so that only the run's own messages
// remain.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace pc {

class TProgress {
  public:
    // Shows nothing unless enabled. `what` names the units ("constraints",
    // "words"); `approximate` marks counts derived from one worker's share.
    TProgress(bool enabled, std::string what, bool approximate);
    ~TProgress(); // erases the line
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Without a total (0) the display tells the fraction of `what` alone.
    void SetTotal(int64_t total) { total_ = total; }
    // A fraction of the total done (clamped to 0..1). Called from one thread
    // at a time, the engine's or worker 0's.
    void Update(double fraction);
    void Erase();

    // Standard error is a terminal: the display is on unless asked otherwise.
    static bool StderrIsTerminal();

  private:
    using Clock = std::chrono::steady_clock;

    bool enabled_;
    std::string what_;
    bool approximate_;
    int64_t total_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
    bool drawn_ = false;
    std::mutex mutex_;
};

// The phases share the line with the counts. ShowPhases(enabled) starts the
// run's clock; ShowPhase names the phase begun ("reading", "finishing", …)
// until the next line; EndPhases erases the line before the outputs.
void ShowPhases(bool enabled);
void ShowPhase(const char* phase);
void EndPhases();

} // namespace pc
