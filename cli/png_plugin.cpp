// The PNG writer as a plugin of its own (polycone-cli-png.so: this file and
// cli/png_file.cpp, with libpng and zlib), which polycone-cli opens only
// when it writes a picture (cli/png_on_demand.cpp). Everything else in it is
// hidden (built with -fvisibility=hidden), so the call never resolves to
// polycone-cli's own EncodePng.

#include "render/png_file.h"

#include <string>

extern "C" __attribute__((visibility("default"))) bool
PolyconeCliEncodePng(const pc::Bitmap32& image, std::string& bytes) {
    return pc::EncodePng(image, bytes);
}
