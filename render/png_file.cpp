#include "render/png_file.h"

#include "render/bitmap32.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

namespace pc {

namespace {

struct TSink {
    std::string* bytes;
    bool outOfMemory = false;
};

// No exception may cross libpng's C frames: a failed append becomes a libpng
// error, which longjmps back to Encode.
void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<TSink*>(png_get_io_ptr(png));
    try {
        sink->bytes->append(reinterpret_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        sink->outOfMemory = true;
        png_error(png, "out of memory");
    }
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor may live
// between setjmp and the calls that can jump, hence the plain function.
bool Encode(TSink& sink, const Bitmap32& image, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &sink, Append, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The renderer's words are 0xAARRGGBB: in memory B, G, R, A on this
    // little-endian machine; libpng swaps to R, G, B and drops the filler.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool EncodePng(const Bitmap32& image, std::string& bytes) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(image.Row(y)));
    bytes.clear();
    TSink sink{&bytes};
    const bool encoded = Encode(sink, image, rows.data());
    if (sink.outOfMemory) throw std::bad_alloc();
    return encoded;
}

} // namespace pc
