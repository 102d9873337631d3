#include "cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace pc {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// The one line on standard error that the counts and the phases share: each
// draw is as wide as the widest line of the run, so that it covers what any
// line before it left, and so is the erasure.
struct TLine {
    std::mutex mutex;
    bool drawn = false;
    std::size_t width = 0;
    bool phases = false; // phase lines are shown
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

TLine& Line() {
    static TLine line;
    return line;
}

// With the line's mutex held.
void DrawLocked(TLine& l, const std::string& text) {
    std::string out = "\r" + text;
    if (text.size() < l.width) out += std::string(l.width - text.size(), ' ');
    l.width = std::max(l.width, text.size());
    l.drawn = true;
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
}

void EraseLocked(TLine& l) {
    if (!l.drawn) return;
    std::fputs(("\r" + std::string(l.width, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    l.drawn = false;
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

TProgress::TProgress(bool enabled, std::string what, bool approximate)
    : enabled_(enabled), what_(std::move(what)), approximate_(approximate) {}

TProgress::~TProgress() {
    Erase();
}

bool TProgress::StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void TProgress::Update(double fraction) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    // The first call draws at once, so that a forced display always shows.
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    fraction = std::clamp(fraction, 0.0, 1.0);
    const auto done = static_cast<int64_t>(fraction * static_cast<double>(total_) + 0.5);
    const double seconds = std::chrono::duration<double>(now - start_).count();
    char line[200];
    int n = 0;
    if (total_ > 0)
        n = std::snprintf(line, sizeof line, "polycone-cli: %s%lld of %lld %s (%d%%), %.1f s",
                          approximate_ ? "about " : "", static_cast<long long>(done),
                          static_cast<long long>(total_), what_.c_str(),
                          static_cast<int>(fraction * 100), seconds);
    else
        n = std::snprintf(line, sizeof line, "polycone-cli: %d%% of %s, %.1f s",
                          static_cast<int>(fraction * 100), what_.c_str(), seconds);
    // The rate and the time left once there is something to go by: the
    // steps of the engine grow with the polytope, so the estimate is rough.
    if (seconds >= 1 && fraction > 0.01 && fraction < 1 && n > 0 &&
        static_cast<std::size_t>(n) < sizeof line) {
        const double left = seconds * (1 - fraction) / fraction;
        if (total_ > 0)
            std::snprintf(line + n, sizeof line - n, ", %.0f a second, about %.0f s left",
                          static_cast<double>(done) / seconds, left);
        else
            std::snprintf(line + n, sizeof line - n, ", about %.0f s left", left);
    }
    drawn_ = true;
    TLine& l = Line();
    std::lock_guard<std::mutex> lineLock(l.mutex);
    DrawLocked(l, line);
}

void TProgress::Erase() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!drawn_) return;
    drawn_ = false;
    TLine& l = Line();
    std::lock_guard<std::mutex> lineLock(l.mutex);
    EraseLocked(l);
}

void ShowPhases(bool enabled) {
    TLine& l = Line();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.phases = enabled;
    l.start = std::chrono::steady_clock::now();
}

void ShowPhase(const char* phase) {
    TLine& l = Line();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!l.phases) return;
    char line[120];
    std::snprintf(line, sizeof line, "polycone-cli: %s, %.1f s", phase, SecondsSince(l.start));
    DrawLocked(l, line);
}

void EndPhases() {
    TLine& l = Line();
    std::lock_guard<std::mutex> lock(l.mutex);
    EraseLocked(l);
}

} // namespace pc
