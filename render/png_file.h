#pragma once
// PNG pictures of the renderer's image, for polycone-cli and the Python module.

#include <string>

namespace pc {

struct Bitmap32;

// The bytes of a PNG file of image. Throws std::bad_alloc when memory runs
// out; returns false when libpng refuses for another reason.
bool EncodePng(const Bitmap32& image, std::string& bytes);

} // namespace pc
