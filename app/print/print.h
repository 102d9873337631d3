#pragma once
// Printing the drawing and the edges graph on a QPrinter: the default printer,
// or a PDF file where the system has none (the caller asks for its name and
// calls UsePdfFile). One page per copy, portrait, no print dialog.
//
// The drawing is rendered once more at 1200 × 1200 pixels on white, with the
// same view, scales, colours and box, and put into a centred square of 90 %
// of the page's shorter side inside a grey frame; afterwards the renderer
// draws the screen image again, so the pane shows the same view as before.
// The graph is drawn at the printer's resolution over the page less a margin
// of a fortieth of its width.
//
// The functions return "" or the text of what went wrong; the caller holds
// its busy flag and the "Printing" caption around the call and shows the
// text in the status bar.

#include "core/types.h"

#include <QString>

#include <string>

class QPrinter;

namespace pc {

class TRenderSurface;
class TPolyGraph;
struct Bitmap32;

inline constexpr int kPrintImageSize = 1200;
inline constexpr const char* kMustDrawGraphYet = "You must draw the graph yet";

// The square of 90 % of the shorter side, centred on a page of W × H pixels.
IntRect PolyhedronPrintRect(int pageWidth, int pageHeight);
// The grey frame: that square enlarged by 10 pixels on every side.
IntRect PolyhedronFrameRect(const IntRect& printRct);
// The page less a margin of W div 40 on every side.
IntRect GraphPrintRect(int pageWidth, int pageHeight);

// Whether the system has a default printer to print on.
bool SystemHasPrinter();
// Sends the pages to a PDF file instead of a printer.
void UsePdfFile(QPrinter& printer, const QString& fileName);

// "Print polyhedron...": rst has drawn into bm within rc (the screen). The
// screen image is drawn again in every case, also after an error.
std::string PrintPolyhedron(QPrinter& printer, TRenderSurface& rst, Bitmap32& bm,
                            const IntRect& rc);

// "Print Polyhedron Graph...": the graph last handed to `graph`;
// kMustDrawGraphYet when it has none.
std::string PrintPolyhedronGraph(QPrinter& printer, const TPolyGraph& graph);

} // namespace pc
