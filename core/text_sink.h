#pragma once
// Output text that is measured first and then written into a string reserved
// once to its size. At a million rows an output is tens or hundreds of
// megabytes: a string grown by doubling holds its old and its new block while
// it moves, and a list of rows or lines beside the text doubles it again.
//
// ComposeText runs the writer twice, once into a sink that only counts and
// once into the string; the writer must put the same text both times.

#include "core/bigint.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class TTextSink {
  public:
    explicit TTextSink(std::string* out = nullptr) : out_(out) {}

    void Put(std::string_view s) {
        if (s.empty()) return;
        back_ = s.back();
        if (out_)
            out_->append(s);
        else
            size_ += s.size();
    }
    void PutInteger(int64_t v) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        Put(std::string_view(buf, static_cast<std::size_t>(end - buf)));
    }
    void Put(const BigInt& x) {
        if (x.IsSmall())
            PutInteger(x.Small());
        else
            Put(std::string_view(x.ToString()));
    }
    void PutBlanks(std::size_t n) {
        if (n == 0) return;
        back_ = ' ';
        if (out_)
            out_->append(n, ' ');
        else
            size_ += n;
    }

    std::size_t Size() const { return out_ ? out_->size() : size_; }
    char Back() const { return back_; } // '\0' before anything is put

  private:
    std::string* out_; // null while measuring
    std::size_t size_ = 0;
    char back_ = '\0';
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
