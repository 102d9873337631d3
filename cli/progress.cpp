#include "cli/progress.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace pc {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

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
    char line[160];
    if (total_ > 0)
        std::snprintf(line, sizeof line, "polycone-cli: %s%lld of %lld %s (%d%%), %.1f s",
                      approximate_ ? "about " : "", static_cast<long long>(done),
                      static_cast<long long>(total_), what_.c_str(),
                      static_cast<int>(fraction * 100), seconds);
    else
        std::snprintf(line, sizeof line, "polycone-cli: %d%% of %s, %.1f s",
                      static_cast<int>(fraction * 100), what_.c_str(), seconds);
    Draw(line);
}

void TProgress::Draw(const std::string& line) {
    // Blanks over what a longer previous line left.
    std::string text = "\r" + line;
    if (line.size() < width_) text += std::string(width_ - line.size(), ' ');
    width_ = std::max(width_, line.size());
    drawn_ = true;
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void TProgress::Erase() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!drawn_) return;
    std::fputs(("\r" + std::string(width_, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    drawn_ = false;
    width_ = 0;
}

} // namespace pc
