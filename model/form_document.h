#pragma once
// The document of the main window: the input mode, the input vectors, the
// results of the last computation, the polytope drawn from them and the flags
// of the Draw/Stop pipeline. The window owns one and keeps only widgets and
// their wiring for itself; everything here is plain C++ so the texts and rules
// it produces can be checked without a display.
//
// Results stay valid until the next computation replaces them, whatever mode
// or dimension the user switches to in between: `d` and `pDim` belong to the
// last result, not to the current `dim`.

#include "core/types.h"
#include "engine/cone_result.h"
#include "model/extraction.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct TFormDocument {
    InputType iType = InputType::Hyperplanes;
    int dim = 3; // 3: cones of R^4, 2: cones of R^3

    VectArrayBI03 cc03; // the input vectors of the Hyperplanes and Rays modes
    VectArrayBI02 cc02;
    int lastC = -1;

    int d = -1;         // of the last result
    int pDim = -1;      // of the last result
    ConeResult03 res03; // ineqs03, rays03, basis03, coBasis03, the coordinate flags, the cut form
    ConeResult02 res02;
    PolytopeData poly; // edges and drawing data of the last drawn polytope

    bool busy = false;             // a computation runs: the button reads "Stop"
    std::atomic<bool> stop{false}; // the user asked it to stop; polled by the engines and workers
    bool alreadyDrawn = false;     // the pane shows a polytope of the current result
    bool mustGraph = false;        // the edges graph is drawn for the current result
    bool thereIsGraph = false;     // an edges graph has been drawn since the input was read
    bool sortBefore = false;       // Preferences; read when a computation starts
    std::atomic<bool> sortAfter{
        false}; // read when it finishes, also on the Dirichlet merge's thread
    bool saved =
        false; // set by a successful save and at the end of every open, cleared by any edit
    double waitMeter = -1; // progress in [0, 1]; negative hides the meter

    std::string pathAndName; // the document file, empty until one is opened or saved
    std::string version;     // version line of the last document opened
};

// The constraints editor's text after a computation (report/after_computing.h):
// the equations of the cone's span as pairs of opposite 1-forms when it spans
// a proper subspace, then the facets (the rays in the Rays mode), one per line.
// CR LF line ends; valid input for the reader, so Draw computes the same cone
// again.
template <int N> std::string EditorText(const ConeResult<N>& result, InputType iType);
extern template std::string EditorText<4>(const ConeResult03&, InputType);
extern template std::string EditorText<3>(const ConeResult02&, InputType);

// Rows of integers as the editor's input, in the layout of EditorText's list:
// one row per line, CR LF line ends; empty for no rows.
std::string RowListText(const std::vector<std::vector<BigInt>>& rows);

// A pointed cone spanning R^4 with at most 50 facets and 50 rays: its edges
// graph is worth drawing.
bool GraphWorthDrawing(const ConeResult03& result);

// Save and Save As: ".t!k" is appended unless the name already ends in a
// three-character extension (its fourth character from the end is a full stop).
std::string CompleteExtension(const std::string& name);

// The caption after Save As: the file name without its folder and without its
// last four characters (the extension).
std::string CaptionOfFileName(const std::string& path);

// "time: " + ms + " milliseconds", drawn on the pane after every computation.
std::string ElapsedTimeText(int64_t milliseconds);

// Green part of the progress meter under a button of width buttonWidth:
// min(fraction, 1)·(buttonWidth + 40) pixels, rounded to the nearest integer.
int MeterLength(double fraction, int buttonWidth);

} // namespace pc
