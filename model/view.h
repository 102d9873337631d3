#pragma once
// The view controls of the main window without their widgets: drags in the
// drawing pane, the three scale cursors, the speed cursor, the six cut-form
// changers and the box switch. Each handler takes the document it acts on
// (ViewContext) and returns what the window has to do on screen
// (ViewOutcome): show the image, let the edges graph follow, repaint a
// cursor, show a message, start or stop the changers' timer. The window keeps
// one TViewState for its whole life.
//
// Every handler that touches the picture does nothing while a computation
// runs (busy) or before a polytope is drawn (alreadyDrawn false); the scale
// cursors and the changers act only on a pointed cone spanning R^4
// (d = pDim = 3).
//
// A cut that is no longer positive on every ray is refused before the
// drawing coordinates are touched, so the picture, picking and the edges
// graph keep the last valid section; M4 still takes the refused product, so
// that the opposite changer brings the cut back.

#include "core/types.h"
#include "engine/cone_result.h"
#include "model/extraction.h"
#include "model/view_state.h"
#include "render/bitmap32.h"
#include "render/render_surface.h"

#include <array>
#include <cstdint>
#include <string>

namespace pc {

inline constexpr const char* kBadCutFormFromCursor = "My error: bad choice of cut form";
inline constexpr int kChangerIntervalMs = 50;

// Geometry of the cursor boxes.
inline constexpr int kScaleCursorWidth = 160; // paint box xScMeter, yScMeter, zScMeter
inline constexpr int kSpeedCursorWidth = 130; // paint box SpeedCursor
inline constexpr int kCursorHeight = 16;

// What a handler needs from the document. The references stay owned by the
// window; alreadyDrawn is written back by the handlers that redraw.
struct ViewContext {
    TRenderSurface& rst;
    Bitmap32& bm;      // the pane's off-screen image
    const IntRect& rc; // the renderer's output rectangle on screen
    const ConeResult03& result;
    PolytopeData& poly;
    bool& alreadyDrawn;
    bool busy;
    bool mustGraph;
    int d;
    int pDim;
};

// What the window does after a handler, in this order: show the image (which
// also removes a picking highlight), let the edges graph follow, clear the
// status bar, pick under curPt, repaint the handled cursor, show a message.
struct ViewOutcome {
    bool copyToPane = false;
    bool redrawGraph = false; // only ever set when mustGraph holds
    bool clearStatus = false;
    bool pick = false; // call HighlightPickedObject(state.curPt)
    bool repaintCursor = false;
    std::string message; // for the status bar when not empty
    bool beep = false;
    bool startTimer = false; // the changers' timer
    bool stopTimer = false;
    bool tickAgain = false;  // after a tick: a changer is still held
    std::string cubeCaption; // new caption of the "Draw in Cube" item when not empty
};

struct MouseButtons {
    bool left = false;
    bool right = false;
};

// ---- cursors --------------------------------------------------------------------------------
// The formulas between positions and values are in view_state.h.

// A line of a cursor's picture: pen colour 0xRRGGBB and width.
struct CursorLine {
    IntPoint from, to;
    uint32_t rgb = 0;
    int width = 1;
};

// What a cursor's paint handler draws: fill `clear` with the box's
// background, then the track and the mark; the pen goes back to width 1.
struct CursorPicture {
    IntRect clear;
    CursorLine track;
    CursorLine mark;
};

CursorPicture ScaleCursorPicture(const TViewState& s, int i); // scale cursor i = 1..3
CursorPicture SpeedCursorPicture(const TViewState& s);

// ---- state ---------------------------------------------------------------------------------
// Window creation: scales 1 (cursors at 80), speed 0.1 (cursor at 13), the
// rotations (BuildElemRot), nothing tracked or held, no highlight.
void InitViewState(TViewState& s, PolytopeData& poly);

// Opening a document: the three scales back to 1; the window repaints the cursors.
void ResetScales(TViewState& s, PolytopeData& poly);

// Whether M4's first row is positive on every ray, i.e. ApplySpaceMatrix
// would succeed.
bool CutFormPositive(const PolytopeData& poly);

// ---- the drawing pane
// ----------------------------------------------------------------------------
ViewOutcome MouseDownInBox(TViewState& s, ViewContext& c, IntPoint pt, MouseButtons b);
ViewOutcome MouseMoveInBox(TViewState& s, ViewContext& c, IntPoint pt, MouseButtons b,
                           MoveKeys keys);
ViewOutcome MouseUpInBox(TViewState& s, ViewContext& c);

// ---- scale cursors (i = the paint box's tag, 1..3)
// ------------------------------------------------
ViewOutcome OnMouseDownInCursors(TViewState& s, int i, int x);
ViewOutcome OnMouseMoveInCursors(TViewState& s, ViewContext& c, int i, int x, bool leftDown);
ViewOutcome OnMouseUpInCursors(TViewState& s);

// ---- speed cursor
// ----------------------------------------------------------------------------------
ViewOutcome OnMouseDownSpeedCrs(TViewState& s, int x);
ViewOutcome OnMouseMoveInSpeedCrs(TViewState& s, int x, bool leftDown);
ViewOutcome OnMouseUpInSpeedCrs(TViewState& s);

// ---- cut-form changers (tag 1..3 "-", 4..6 "+")
// ------------------------------------------------------
ViewOutcome OnMouseDownPM(TViewState& s, int tag);
ViewOutcome OnMouseUpPM(TViewState& s);
// One step of the held changer. The timer is single-shot: the window starts
// it again, after NextTickDelayMs, only when tickAgain is set, so steps never
// queue behind a slow redraw.
ViewOutcome OnTimerEvent(TViewState& s, ViewContext& c);
// The pause before the next step when the last one took elapsedMs: what is
// left of the 50 ms period, but at least 10 ms for the window's own events.
int NextTickDelayMs(double elapsedMs);

// ---- "Draw in Cube"
// ------------------------------------------------------------------------------------
ViewOutcome OnDrawInCube(ViewContext& c);

} // namespace pc
