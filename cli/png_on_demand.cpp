// EncodePng in polycone-cli: the PNG writer and with it libpng and zlib are
// loaded by the runs that write a picture (cli/png_plugin.cpp), not by every
// run (cli/private_part.h).

#include "cli/private_part.h"
#include "render/png_file.h"

#include <cstdio>
#include <stdexcept>

namespace pc {

bool EncodePng(const Bitmap32& image, std::string& bytes) {
    using Encode = bool (*)(const Bitmap32&, std::string&);
    Encode encode = nullptr;
    try {
        encode = reinterpret_cast<Encode>(
            PrivatePartSymbol("polycone-cli-png.so", "PolyconeCliEncodePng"));
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "polycone-cli: the PNG writer cannot be loaded: %s\n", e.what());
        return false;
    }
    return encode(image, bytes);
}

} // namespace pc
