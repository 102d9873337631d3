#pragma once
// PNG files of the renderer's image for polycone-cli.

#include <string>

namespace pc {

struct Bitmap32;

// Writes image as a PNG file at path, atomically: an existing file is replaced
// only by a complete picture. Returns "" or the reason it could not.
std::string WritePngFile(const Bitmap32& image, const std::string& path);

} // namespace pc
