#include "cli/help_text.h"

namespace pc {

// Options C1's input side adds (-, --version, --input-format) are told here
// too, so that one page lists everything.
const char* const kHelpText =
    "usage: polycone-cli [OPTION]... FILE\n"
    "\n"
    "Computes the exact double description of the polyhedral cone of FILE and\n"
    "writes it to standard output, or to the file of -o.\n"
    "\n"
    "FILE is a Polycone document (.t!k: Hyperplanes, Rays or Dirichlet, R^4 or\n"
    "R^3), a cdd H-representation (.ine) or a cdd V-representation (.ext), told\n"
    "apart by their content; - reads standard input.\n"
    "\n"
    "Options:\n"
    "  --format FORMAT        what to write (default report):\n"
    "      report             the report of the Data Window\n"
    "      cdd                the H- and then the V-representation, cdd's format\n"
    "      ine                only the H-representation, a complete cdd file\n"
    "      ext                only the V-representation, a complete cdd file\n"
    "      json               the whole double description, exact integers\n"
    "                         (strings beyond 2^53); the README has the schema\n"
    "      off, obj, stl      the polytope cut from a pointed cone spanning R^4\n"
    "                         by its cut form, as a mesh (STL: binary)\n"
    "  --input-format FMT     read FILE as t!k, ine or ext, whatever its name\n"
    "  -o, --output FILE      write to FILE (atomically: a temporary file renamed\n"
    "                         into place once complete) instead of standard output\n"
    "  --sort-before          process the constraints in lexicographic order\n"
    "  --sort-after           sort the facets and rays of an R^4 result\n"
    "  --threads N            Dirichlet workers, 1 to 64 (default: one per\n"
    "                         logical processor)\n"
    "  --orbit                Dirichlet: each point of the ball once, not every word\n"
    "  --png FILE             also write the picture the window shows (a pointed\n"
    "                         cone spanning R^4 only)\n"
    "  --size PIXELS          side of the picture, 1 to 16384 (default 496)\n"
    "  --cube                 draw the bounding box in the picture\n"
    "  --progress             show the progress line on standard error even when\n"
    "                         it is no terminal (it shows by default on a terminal)\n"
    "  -q, --quiet            no progress line and no status lines on standard\n"
    "                         error; failures are still told\n"
    "  --version              print the program's and GMP's versions\n"
    "  -h, --help             print this help\n"
    "\n"
    "Exit status: 0 success; 1 reading, computing, drawing or writing failed\n"
    "(standard output then stays empty and no file is left behind); 2 a usage\n"
    "error.\n"
    "\n"
    "Example:\n"
    "  polycone-cli --format ine cube.ext | scdd_gmp\n"
    "  polycone-cli --format stl -o cube.stl cube.t!k\n";

const char* const kOutputFormats = "report, cdd, ine, ext, json, off, obj, stl";

bool IsOutputFormat(const std::string& name) {
    for (const char* f : {"report", "cdd", "ine", "ext", "json", "off", "obj", "stl"})
        if (name == f) return true;
    return false;
}

} // namespace pc
