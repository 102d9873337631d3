#pragma once
// polycone-cli composes its outputs from a computed cone: the report, the cdd
// text, JSON, a mesh and the picture of --png, in full before anything is
// written.

#include "cli/computing.h"
#include "cli/options.h"
#include "core/text_sink.h"

#include <functional>

#include <string>
#include <vector>

namespace pc {

// What a run writes: the text for standard output (or -o) and the PNG bytes
// of --png, composed in full before anything is written; the cdd formats'
// text is put as it is written instead (compose set, text empty): at a
// million rays it would be some hundred megabytes held at once.
struct TOutputs {
    std::string text;
    std::function<void(TTextSink&)> compose;
    std::string png;
    // Answers the run was asked for (a cdd file's linear program), on
    // standard error even with --quiet, before the status lines.
    std::vector<std::string> answers;
};

// The after-computing work of the window: the polytope of a pointed cone
// spanning R^4 (edges for the report and JSON, the facets for the meshes, the
// picture for --png), then the report. Appends the result's status lines to
// notes.
template <int N>
TOutputs ComposeOutputs(TComputed<N>& c, const TOptions& o, const std::string& path,
                        std::vector<std::string>& notes);

} // namespace pc
