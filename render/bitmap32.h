#pragma once
// The renderer's off-screen image: 32-bit pixels, rows top to bottom, each
// pixel 0xAARRGGBB in one word, the layout of QImage::Format_RGB32, so the
// window and the command-line tool wrap `pixels` without copying
// (QImage(data, width, height, BytesPerLine(), Format_RGB32)). The renderer
// only ever grows it; the region it draws is its output rectangle, the two
// spare rows and columns beyond it are scratch. The renderer writes the
// system's colour words as they are (first channel in the low byte, which
// QImage reads as blue) with the top byte set to 0xFF, as Format_RGB32 wants.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/types.h"

namespace pc {

struct Bitmap32 {
    int width = 0;
    int height = 0;
    int stride = 0; // pixels per row (== width)
    uint32_t fillColor =
        0xFF000000u; // the canvas fill colour: black on screen, white when printing
    std::vector<uint32_t> pixels;

    Bitmap32() = default;
    Bitmap32(int w, int h) { SetSize(w, h); }

    // Discards the contents when the size changes.
    void SetSize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        stride = width;
        pixels.assign(static_cast<size_t>(stride) * height, fillColor);
    }
    int BytesPerLine() const { return stride * 4; }
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * stride; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride; }
    uint32_t Pixel(int x, int y) const { return Row(y)[x]; }

    // Fills r, clipped to the image, with fillColor.
    void FillRect(const IntRect& r) {
        const int x0 = r.left < 0 ? 0 : r.left, x1 = r.right > width ? width : r.right;
        const int y0 = r.top < 0 ? 0 : r.top, y1 = r.bottom > height ? height : r.bottom;
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = Row(y);
            for (int x = x0; x < x1; ++x)
                row[x] = fillColor;
        }
    }
};

} // namespace pc
