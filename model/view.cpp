#include "model/view.h"

#include "core/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pc {

namespace {

constexpr uint32_t kCursorBlue = 0x0000FF;
constexpr uint32_t kCursorGrey = 0x808080;
constexpr uint32_t kPaneBlack = 0xFF000000u;

// The scale cursors and the changers redraw only a drawn pointed cone of R^4.
bool CanReshape(const ViewContext& c) {
    return c.alreadyDrawn && !c.busy && c.d == 3 && c.pDim == 3;
}

// The renderer draws into the pane's image with the screen's background.
void TargetPane(ViewContext& c) {
    c.bm.fillColor = kPaneBlack;
    c.rst.bm = &c.bm;
}

} // namespace

// ---- cursors --------------------------------------------------------------------------------

CursorPicture ScaleCursorPicture(const TViewState& s, int i) {
    const int x = s.crsPos[std::clamp(i, 1, 3)];
    return {{0, 0, 196, 16}, {{0, 7}, {160, 7}, kCursorBlue, 2}, {{x, 2}, {x, 13}, kCursorGrey, 2}};
}

CursorPicture SpeedCursorPicture(const TViewState& s) {
    const int x = s.speedCrsPos;
    return {{0, 0, 132, 16}, {{0, 7}, {160, 7}, kCursorBlue, 2}, {{x, 2}, {x, 12}, kCursorGrey, 2}};
}

// ---- state ---------------------------------------------------------------------------------

void ResetScales(TViewState& s, PolytopeData& poly) {
    poly.axesScales = {1, 1, 1};
    for (int i = 1; i <= 3; ++i)
        s.crsPos[i] = FromScaleToCursorPos(1);
    SetScaleMatrix(poly);
}

void InitViewState(TViewState& s, PolytopeData& poly) {
    s = TViewState{};
    ResetScales(s, poly);
    s.speed = 0.1;
    s.speedCrsPos = FromSpeedToCursorPos(0.1);
    BuildElemRot(s);
}

bool CutFormPositive(const PolytopeData& poly) {
    // The same product ApplySpaceMatrix forms, so both decide alike.
    const int n = std::min(poly.vData.last + 1, static_cast<int>(poly.vDataBase.vv.size()));
    for (int i = 0; i < n; ++i)
        if (!(ScalarProd03(poly.M4[0], poly.vDataBase.vv[i]) > 0)) return false;
    return true;
}

// ---- the drawing pane
// ----------------------------------------------------------------------------

ViewOutcome MouseDownInBox(TViewState& s, ViewContext& c, IntPoint pt, MouseButtons b) {
    if (c.busy || !c.alreadyDrawn) return {};
    s.curPt = pt;
    s.tracking = b.right && c.pDim > 1;
    return {};
}

ViewOutcome MouseMoveInBox(TViewState& s, ViewContext& c, IntPoint pt, MouseButtons b,
                           MoveKeys keys) {
    ViewOutcome out;
    if (c.busy || !c.alreadyDrawn) return out;
    if (s.tracking) {
        s.prevPt = s.curPt;
        s.curPt = pt;
        if (!b.right) return out;
        TargetPane(c);
        c.bm.FillRect(c.rc);
        c.rst.MoveSurface(s.prevPt, s.curPt, keys); // a failed step just leaves the pane as drawn
        c.alreadyDrawn = true;
        out.copyToPane = true;
        out.redrawGraph = c.mustGraph;
        return out;
    }
    s.curPt = pt;
    out.clearStatus = true;
    out.pick = c.pDim > 1;
    return out;
}

ViewOutcome MouseUpInBox(TViewState& s, ViewContext& c) {
    // Runs also while busy: a drag must always end.
    ViewOutcome out;
    const bool wasTracking = s.tracking;
    s.tracking = false;
    if (!wasTracking) return out;
    out.copyToPane = true;
    out.redrawGraph = c.mustGraph && !c.busy && c.alreadyDrawn;
    return out;
}

// ---- scale cursors ------------------------------------------------------------------------------

ViewOutcome OnMouseDownInCursors(TViewState& s, int i, int x) {
    if (i < 1 || i > 3) return {};
    s.trackCrs[i] = std::abs(x - s.crsPos[i]) < 5;
    return {};
}

ViewOutcome OnMouseMoveInCursors(TViewState& s, ViewContext& c, int i, int x, bool leftDown) {
    ViewOutcome out;
    if (i < 1 || i > 3) return out;
    if (!leftDown || x <= 0 || x >= kScaleCursorWidth || !s.trackCrs[i] || x == s.crsPos[i] ||
        !CanReshape(c))
        return out;
    s.crsPos[i] = x;
    c.poly.axesScales[i - 1] = FromCursorPosToScale(x);
    SetScaleMatrix(c.poly);
    if (!CutFormPositive(c.poly) || !ApplySpaceMatrix(c.result, c.poly)) {
        out.message = kBadCutFormFromCursor;
        out.beep = true;
    } else {
        TargetPane(c);
        const std::string msg = c.rst.DrawSurfaceSpecial();
        if (!msg.empty()) {
            out.message = msg;
            out.beep = true;
        } else {
            c.alreadyDrawn = true;
            out.redrawGraph = c.mustGraph;
        }
    }
    out.copyToPane = true;
    out.repaintCursor = true;
    return out;
}

ViewOutcome OnMouseUpInCursors(TViewState& s) {
    s.trackCrs.fill(false);
    ViewOutcome out;
    out.copyToPane = true;
    return out;
}

// ---- speed cursor ------------------------------------------------------------------------------

ViewOutcome OnMouseDownSpeedCrs(TViewState& s, int x) {
    s.trackSpeedCrs = std::abs(x - s.speedCrsPos) < 4;
    return {};
}

ViewOutcome OnMouseMoveInSpeedCrs(TViewState& s, int x, bool leftDown) {
    ViewOutcome out;
    if (!leftDown || x <= 1 || x > kSpeedCursorWidth) return out;
    s.speedCrsPos = x;
    s.speed = FromSpeedCursorPosToSpeed(x);
    BuildElemRot(s);
    out.repaintCursor = true;
    return out;
}

ViewOutcome OnMouseUpInSpeedCrs(TViewState& s) {
    s.trackSpeedCrs = false;
    return {};
}

// ---- cut-form changers --------------------------------------------------------------------------

ViewOutcome OnMouseDownPM(TViewState& s, int tag) {
    ViewOutcome out;
    if (tag < 1 || tag > 6) return out;
    s.pmPressed[tag] = true;
    out.startTimer = true;
    return out;
}

ViewOutcome OnMouseUpPM(TViewState& s) {
    s.pmPressed.fill(false);
    ViewOutcome out;
    out.stopTimer = true;
    out.copyToPane = true;
    return out;
}

ViewOutcome OnTimerEvent(TViewState& s, ViewContext& c) {
    ViewOutcome out;
    int t = 1;
    while (t <= 6 && !s.pmPressed[t])
        ++t;
    if (t > 6) return out;
    out.tickAgain = true;
    if (!CanReshape(c)) return out;
    c.poly.M4 = MatMul0303(s.elemRot[t], c.poly.M4);
    // Past the last valid cut nothing is redrawn and nothing said.
    if (!CutFormPositive(c.poly) || !ApplySpaceMatrix(c.result, c.poly)) return out;
    TargetPane(c);
    c.rst.DrawSurfaceSpecial();
    c.alreadyDrawn = true;
    out.redrawGraph = c.mustGraph;
    out.copyToPane = true;
    return out;
}

int NextTickDelayMs(double elapsedMs) {
    const double left = kChangerIntervalMs - elapsedMs;
    if (!(left > 10)) return 10;
    return static_cast<int>(std::lround(left));
}

// ---- "Draw in Cube"
// ------------------------------------------------------------------------------

ViewOutcome OnDrawInCube(ViewContext& c) {
    ViewOutcome out;
    c.rst.drawAlsoCube = !c.rst.drawAlsoCube;
    out.cubeCaption = c.rst.drawAlsoCube ? "Hide Cube" : "Show in Cube";
    if (!c.alreadyDrawn || c.busy) return out;
    TargetPane(c);
    // Off: the polytope again without the box; on: the box over the picture.
    const std::string msg = c.rst.drawAlsoCube ? c.rst.DrawCubePlexiglas() : c.rst.DrawSurface();
    if (!msg.empty()) {
        out.message = msg;
        out.beep = true;
    }
    out.copyToPane = true;
    return out;
}

} // namespace pc
