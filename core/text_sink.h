#pragma once
// Output text that is measured first and then written into a string reserved
// once to its size, or handed on piece by piece as it is composed. At a
// million rows an output is tens or hundreds of megabytes: a string grown by
// doubling holds its old and its new block while it moves, and a list of rows
// or lines beside the text doubles it again.
//
// ComposeText runs the writer twice, once into a sink that only counts and
// once into the string; the writer must put the same text both times. A
// streaming sink runs it once and never holds more than its buffer.

#include "core/bigint.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pc {

class TTextSink {
  public:
    using Flush = std::function<void(std::string_view)>;
    static constexpr std::size_t kStreamBuffer = std::size_t(1) << 16;

    explicit TTextSink(std::string* out = nullptr) : out_(out) {}
    // Streams: `flush` takes each full buffer, and the rest at Finish. It may
    // throw to end the writing.
    explicit TTextSink(Flush flush) : out_(&buffer_), flush_(std::move(flush)) {
        buffer_.reserve(kStreamBuffer + 64);
    }
    TTextSink(const TTextSink&) = delete;
    TTextSink& operator=(const TTextSink&) = delete;

    void Put(std::string_view s) {
        if (s.empty()) return;
        back_ = s.back();
        if (!out_) {
            size_ += s.size();
            return;
        }
        if (flush_ && buffer_.size() + s.size() > kStreamBuffer) {
            Hand();
            if (s.size() > kStreamBuffer) {
                flushed_ += s.size();
                flush_(s);
                return;
            }
        }
        out_->append(s);
    }
    void PutInteger(int64_t v) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        Put(std::string_view(buf, static_cast<std::size_t>(end - buf)));
    }
    void Put(const BigInt& x) {
        if (x.IsSmall()) {
            PutInteger(x.Small());
        } else if (flush_) {
            // Written in place: no string of its own per number.
            const std::size_t room = x.TextRoom();
            if (buffer_.size() + room > kStreamBuffer) Hand();
            const std::size_t at = buffer_.size();
            buffer_.resize(at + room);
            buffer_.resize(at + x.WriteText(buffer_.data() + at));
            back_ = buffer_.back();
            if (buffer_.size() > kStreamBuffer) Hand();
        } else {
            Put(std::string_view(x.ToString()));
        }
    }
    void PutBlanks(std::size_t n) {
        if (n == 0) return;
        back_ = ' ';
        if (!out_) {
            size_ += n;
        } else if (!flush_) {
            out_->append(n, ' ');
        } else {
            static constexpr char kBlanks[] = "                                ";
            for (std::size_t k; n > 0; n -= k) {
                k = n < sizeof kBlanks - 1 ? n : sizeof kBlanks - 1;
                Put(std::string_view(kBlanks, k));
            }
        }
    }
    // A streaming sink hands on what it still holds.
    void Finish() {
        if (flush_) Hand();
    }

    std::size_t Size() const { return out_ ? flushed_ + out_->size() : size_; }
    char Back() const { return back_; } // '\0' before anything is put

  private:
    void Hand() {
        if (buffer_.empty()) return;
        flushed_ += buffer_.size();
        flush_(buffer_);
        buffer_.clear();
    }

    std::string* out_; // null while measuring
    std::size_t size_ = 0;
    char back_ = '\0';
    std::string buffer_; // a streaming sink's
    Flush flush_;
    std::size_t flushed_ = 0;
};

// write(TTextSink&) puts the text; returns it.
template <class Write> std::string ComposeText(Write write) {
    TTextSink measure;
    write(measure);
    std::string text;
    text.reserve(measure.Size());
    TTextSink sink(&text);
    write(sink);
    return text;
}

} // namespace pc
