#include "cli/png_file.h"

#include "render/bitmap32.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live
// between setjmp and the calls that can jump, hence the plain function.
bool Encode(FILE* out, const Bitmap32& image, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, out);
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

std::string WritePngFile(const Bitmap32& image, const std::string& path) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(image.Row(y)));
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        const std::string reason = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return reason;
    }
    const bool encoded = Encode(out, image, rows.data());
    const bool flushed = std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    const int writeErrno = errno;
    std::fclose(out);
    if (!encoded || !flushed) {
        unlink(temp.c_str());
        return encoded ? std::strerror(writeErrno) : "could not encode the picture as PNG";
    }
    // mkstemp creates the file for the owner only; a picture is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(temp.c_str());
        return reason;
    }
    return "";
}

} // namespace pc
