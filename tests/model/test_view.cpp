// The view handlers on a drawn cube: drags in the pane, the scale and speed
// cursors, the cut-form changers with their guards, and the box switch.

#include "tests/model/drawn_polytope.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pc;
using namespace pc::test;

namespace {

// Only the right button held; the pane's drag handlers react to this alone, and a left press is
// one of the ignored cases below.
constexpr MouseButtons kRight{false, true};
constexpr MouseButtons kLeft{true, false};

// Centroid and count of the pixels that are not background.
struct Blob {
    double x = 0, y = 0;
    int n = 0;
};

// Scans the pane rectangle rc and counts every pixel other than opaque black 0xFF000000. It sums
// their coordinates and divides by the count, and skips the division when nothing is lit, leaving
// (0, 0) with n 0.
Blob Lit(const DrawnPolytope& p) {
    Blob b;
    for (int y = p.rc.top; y < p.rc.bottom; ++y)
        for (int x = p.rc.left; x < p.rc.right; ++x)
            if (p.bm.Pixel(x, y) != 0xFF000000u) {
                b.x += x;
                b.y += y;
                ++b.n;
            }
    if (b.n) {
        b.x /= b.n;
        b.y /= b.n;
    }
    return b;
}

// Presses the right button at from and makes a single move to to, with no button-up, so the view
// is still tracking afterwards. Each call builds a fresh ViewContext from the current drawing.
ViewOutcome Drag(DrawnPolytope& p, IntPoint from, IntPoint to, MoveKeys keys = {}) {
    ViewContext c = p.Ctx();
    MouseDownInBox(p.view, c, from, kRight);
    return MouseMoveInBox(p.view, c, to, kRight, keys);
}

} // namespace

TEST(View, InitialStateAndCursorFormulas) {
    DrawnPolytope p(kUnitCubeForms);
    EXPECT_EQ(p.view.crsPos, (std::array<int, 4>{0, 80, 80, 80}));
    EXPECT_EQ(p.view.speedCrsPos, 13);
    EXPECT_EQ(p.view.speed, 0.1);
    // At the initial speed 0.1 each elementary rotation turns by 0.02 × 0.1 = 0.002 radians; entry
    // [4] turns the opposite way.
    EXPECT_NEAR(p.view.elemRot[1][1][0], std::sin(0.002), 1e-15);
    EXPECT_NEAR(p.view.elemRot[4][1][0], -std::sin(0.002), 1e-15);
    // Scale-cursor pixel 80 means scale 1, pixel 0 means 0.05 and pixel 160 about 20. The loops
    // check that converting a pixel to a scale and back returns the same pixel, over 1..159 for
    // scale and 2..130 for speed.
    EXPECT_EQ(FromScaleToCursorPos(1), 80);
    EXPECT_NEAR(FromCursorPosToScale(80), 1, 1e-4);
    EXPECT_NEAR(FromCursorPosToScale(0), 0.05, 1e-12);
    EXPECT_NEAR(FromCursorPosToScale(160), 20, 0.01);
    for (int x = 1; x < 160; ++x)
        EXPECT_EQ(FromScaleToCursorPos(FromCursorPosToScale(x)), x);
    for (int x = 2; x <= 130; ++x)
        EXPECT_EQ(FromSpeedToCursorPos(FromSpeedCursorPosToSpeed(x)), x);

    // At position 80 the mark of scale cursor 2 is a vertical line at x 80, running from y 2 to y
    // 13.
    const CursorPicture c = ScaleCursorPicture(p.view, 2);
    EXPECT_EQ(c.mark.from, (IntPoint{80, 2}));
    EXPECT_EQ(c.mark.to, (IntPoint{80, 13}));
    EXPECT_EQ(c.track.width, 2);
    EXPECT_EQ(SpeedCursorPicture(p.view).mark.to, (IntPoint{13, 12}));
}

TEST(View, RightDragRotatesAndDraggingBackRestores) {
    DrawnPolytope p(kUnitCubeForms);
    const auto before = p.Pane();
    const ViewOutcome out = Drag(p, {200, 200}, {260, 230});
    EXPECT_TRUE(out.copyToPane);
    EXPECT_TRUE(out.redrawGraph);
    const auto turned = p.Pane();
    EXPECT_GT(DifferentPixels(before, turned), 5000);

    // Moving back to the press point within the same drag undoes the rotation, since the turn
    // follows the offset from the press rather than adding up moves.
    ViewContext c = p.Ctx();
    MouseMoveInBox(p.view, c, {200, 200}, kRight, {});
    EXPECT_LT(DifferentPixels(before, p.Pane()), 100); // only rounding at the edges
    const ViewOutcome up = MouseUpInBox(p.view, c);
    EXPECT_FALSE(p.view.tracking);
    EXPECT_TRUE(up.copyToPane);
    EXPECT_TRUE(up.redrawGraph);

    // Without mustGraph the graph is left alone.
    p.mustGraph = false;
    EXPECT_FALSE(Drag(p, {200, 200}, {210, 200}).redrawGraph);
}

TEST(View, CtrlDragTranslatesShiftDragZooms) {
    DrawnPolytope p(kUnitCubeForms);
    const Blob b0 = Lit(p);
    Drag(p, {200, 200}, {210, 200}, {false, true});
    const Blob b1 = Lit(p);
    EXPECT_NEAR(b1.x - b0.x, 10, 1.5); // ten pixels at the depth of the box centre
    EXPECT_NEAR(b1.y - b0.y, 0, 0.5);
    EXPECT_NEAR(b1.n, b0.n, b0.n * 0.02);

    // A shift drag of 50 pixels up multiplies Md[1][1] by 1.1, so the lit area should grow by
    // about 1.1² = 1.21.
    const double s = p.rst.Md[1][1];
    Drag(p, {200, 300}, {200, 250}, {true, false}); // 50 pixels up: ×1.1
    EXPECT_NEAR(p.rst.Md[1][1], 1.1 * s, 1e-9 * s);
    EXPECT_NEAR(Lit(p).n / static_cast<double>(b1.n), 1.21, 0.05);
}

TEST(View, PaneIgnoresWhatIsNoRightDragOfADrawing) {
    struct Case {
        const char* what;
        bool busy, drawn;
        int pDim;
        MouseButtons press;
    } cases[] = {
        {"left drag", false, true, 3, kLeft},
        {"busy", true, true, 3, kRight},
        {"nothing drawn", false, false, 3, kRight},
        {"pDim 1", false, true, 1, kRight},
    };
    // In every case the press starts no tracking and the pane stays unchanged. The move still
    // reports a pick whenever it is a plain move over a drawing, so the left-drag case expects
    // pick true.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrawnPolytope p(kUnitCubeForms);
        p.busy = k.busy;
        p.alreadyDrawn = k.drawn;
        p.pDim = k.pDim;
        const auto before = p.Pane();
        ViewContext c = p.Ctx();
        MouseDownInBox(p.view, c, {200, 200}, k.press);
        EXPECT_FALSE(p.view.tracking);
        const ViewOutcome out = MouseMoveInBox(p.view, c, {260, 230}, k.press, {});
        EXPECT_FALSE(out.copyToPane);
        EXPECT_EQ(DifferentPixels(before, p.Pane()), 0);
        // A plain move over a drawing looks for the object under the mouse.
        EXPECT_EQ(out.pick, !k.busy && k.drawn && k.pDim > 1);
        EXPECT_FALSE(MouseUpInBox(p.view, c).copyToPane);
    }
}

// Cursor 1 drives axesScales[0] and multiplies only coordinate 1 of every vertex. Pixel 159 maps
// to a scale of about 19.3, just under the 20 at pixel 160.
TEST(View, ScaleCursorAt159StretchesTheAxisAbout19) {
    DrawnPolytope p(kUnitCubeForms);
    const VertDataList v0 = p.poly.vData;
    const auto before = p.Pane();
    OnMouseDownInCursors(p.view, 1, 82); // within 5 pixels of the mark: grabbed
    ViewContext c = p.Ctx();
    const ViewOutcome out = OnMouseMoveInCursors(p.view, c, 1, 159, true);
    EXPECT_EQ(p.view.crsPos[1], 159);
    EXPECT_NEAR(p.poly.axesScales[0], 19.3, 0.05);
    for (int i = 0; i <= v0.last; ++i) {
        EXPECT_NEAR(p.poly.vData.vv[i][1], p.poly.axesScales[0] * v0.vv[i][1], 1e-9);
        EXPECT_NEAR(p.poly.vData.vv[i][2], v0.vv[i][2], 1e-12);
        EXPECT_NEAR(p.poly.vData.vv[i][3], v0.vv[i][3], 1e-12);
    }
    EXPECT_TRUE(out.copyToPane);
    EXPECT_TRUE(out.repaintCursor);
    EXPECT_TRUE(out.redrawGraph);
    EXPECT_EQ(out.message, "");
    EXPECT_GT(DifferentPixels(before, p.Pane()), 1000);
    EXPECT_TRUE(OnMouseUpInCursors(p.view).copyToPane);
    EXPECT_FALSE(p.view.trackCrs[1]);
}

// Every case must leave cursor 3 at 80 and axesScales[2] at 1. A press 5 pixels from the mark (85)
// does not grab it, while the 2 pixels in the test above (82) do; the end pixels 0 and 160 are
// refused even when the mark is grabbed.
TEST(View, ScaleCursorGuards) {
    struct Case {
        const char* what;
        int press, x;
        bool left, busy, drawn;
        int d, pDim;
    } cases[] = {
        {"pixel 160", 80, 160, true, false, true, 3, 3},
        {"pixel 0", 80, 0, true, false, true, 3, 3},
        {"mark not grabbed", 85, 100, true, false, true, 3, 3},
        {"no left button", 80, 100, false, false, true, 3, 3},
        {"busy", 80, 100, true, true, true, 3, 3},
        {"nothing drawn", 80, 100, true, false, false, 3, 3},
        {"not full-dimensional", 80, 100, true, false, true, 2, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrawnPolytope p(kUnitCubeForms);
        p.busy = k.busy;
        p.alreadyDrawn = k.drawn;
        p.d = k.d;
        p.pDim = k.pDim;
        OnMouseDownInCursors(p.view, 3, k.press);
        ViewContext c = p.Ctx();
        const ViewOutcome out = OnMouseMoveInCursors(p.view, c, 3, k.x, k.left);
        EXPECT_EQ(p.view.crsPos[3], 80);
        EXPECT_EQ(p.poly.axesScales[2], 1);
        EXPECT_FALSE(out.copyToPane || out.repaintCursor);
    }
}

TEST(View, SpeedCursor) {
    DrawnPolytope p(kUnitCubeForms);
    // The mark starts at 13, so a press at 16 (3 away) grabs it and a press at 17 (4 away) does
    // not.
    OnMouseDownSpeedCrs(p.view, 16);
    EXPECT_TRUE(p.view.trackSpeedCrs);
    OnMouseDownSpeedCrs(p.view, 17);
    EXPECT_FALSE(p.view.trackSpeedCrs);
    // The cursor follows any left drag inside its box, grabbed or not.
    EXPECT_TRUE(OnMouseMoveInSpeedCrs(p.view, 130, true).repaintCursor);
    EXPECT_EQ(p.view.speedCrsPos, 130);
    // Speed is the pixel over 132, so 130 gives about 0.985, and each rotation step becomes 0.02 ×
    // 130/132 radians.
    EXPECT_DOUBLE_EQ(p.view.speed, 130 / 132.0);
    EXPECT_NEAR(p.view.elemRot[3][3][0], std::sin(0.02 * 130 / 132), 1e-15);
    EXPECT_NEAR(p.view.elemRot[6][0][3], std::sin(0.02 * 130 / 132), 1e-15);
    // Pixels 1 and 131 lie outside the accepted range, so neither moves the cursor; a move without
    // the left button is ignored too.
    for (int x : {1, 131})
        EXPECT_FALSE(OnMouseMoveInSpeedCrs(p.view, x, true).repaintCursor) << x;
    EXPECT_FALSE(OnMouseMoveInSpeedCrs(p.view, 50, false).repaintCursor);
    EXPECT_EQ(p.view.speedCrsPos, 130);
}

// For each pair, changer pair+3 held for 25 ticks tilts M4[0][pair] by sin(25 × 0.002). Changer
// pair held for the same 25 ticks turns it back, so M4 and the vertex data return to within 1e-12.
TEST(View, PlusTicksThenMinusTicksRestoreM4) {
    DrawnPolytope p(kUnitCubeForms);
    const Matrix0303 m0 = p.poly.M4;
    const VertDataList v0 = p.poly.vData;
    const auto before = p.Pane();
    for (int pair = 1; pair <= 3; ++pair) {
        SCOPED_TRACE(pair);
        EXPECT_TRUE(OnMouseDownPM(p.view, pair + 3).startTimer);
        for (int t = 0; t < 25; ++t) {
            ViewContext c = p.Ctx();
            const ViewOutcome out = OnTimerEvent(p.view, c);
            ASSERT_TRUE(out.copyToPane && out.tickAgain && out.redrawGraph);
        }
        EXPECT_NEAR(p.poly.M4[0][pair], std::sin(25 * 0.002),
                    1e-12); // the cut tilts towards row `pair`
        EXPECT_GT(DifferentPixels(before, p.Pane()), 100);
        const ViewOutcome up = OnMouseUpPM(p.view);
        EXPECT_TRUE(up.stopTimer && up.copyToPane);
        ViewContext c = p.Ctx();
        EXPECT_FALSE(OnTimerEvent(p.view, c).tickAgain); // nothing held: the timer is not restarted

        OnMouseDownPM(p.view, pair);
        for (int t = 0; t < 25; ++t) {
            ViewContext c2 = p.Ctx();
            OnTimerEvent(p.view, c2);
        }
        OnMouseUpPM(p.view);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(p.poly.M4[i][j], m0[i][j], 1e-12);
    }
    for (int i = 0; i <= v0.last; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(p.poly.vData.vv[i][k], v0.vv[i][k], 1e-12);
}

// At speed 130/132 each tick turns about 0.0197 radians, so 45 degrees (0.785) is reached after
// about 40 ticks. The loop runs until a tick stops copying to the pane; lastValid and lastPane
// hold the state from before that refused tick.
TEST(View, ChangerHeldPastTheLastValidCutStopsSilently) {
    DrawnPolytope p(kUnitCubeForms);
    OnMouseMoveInSpeedCrs(p.view, 130, true);
    OnMouseDownPM(p.view, 1);
    VertDataList lastValid;
    std::vector<uint32_t> lastPane;
    int ticks = 0;
    ViewOutcome out;
    do {
        lastValid = p.poly.vData;
        lastPane = p.Pane();
        ViewContext c = p.Ctx();
        out = OnTimerEvent(p.view, c);
        ASSERT_LT(++ticks, 200);
    } while (out.copyToPane);
    // The cut passed the ray (1, 1, *, *) at 45 degrees.
    EXPECT_NEAR(ticks * 0.02 * 130 / 132, std::atan(1.0), 0.02);
    EXPECT_EQ(out.message, "");
    EXPECT_TRUE(out.tickAgain);
    EXPECT_FALSE(out.redrawGraph);
    EXPECT_FALSE(CutFormPositive(p.poly)); // M4 keeps the refused product
    EXPECT_EQ(DifferentPixels(lastPane, p.Pane()), 0);
    for (int i = 0; i <= lastValid.last; ++i)
        EXPECT_EQ(p.poly.vData.vv[i], lastValid.vv[i]) << i;

    // A scale cursor now says so, with a beep, and leaves the drawing alone.
    OnMouseDownInCursors(p.view, 2, 80);
    ViewContext c = p.Ctx();
    const ViewOutcome cursor = OnMouseMoveInCursors(p.view, c, 2, 100, true);
    EXPECT_EQ(cursor.message, "My error: bad choice of cut form");
    EXPECT_TRUE(cursor.beep);
    for (int i = 0; i <= lastValid.last; ++i)
        EXPECT_EQ(p.poly.vData.vv[i], lastValid.vv[i]) << i;

    // The opposite changer brings the cut back at once.
    OnMouseUpPM(p.view);
    // Changer 4 turns the cut the opposite way from changer 1, so its first tick already gives an
    // accepted cut.
    OnMouseDownPM(p.view, 4);
    EXPECT_TRUE(OnTimerEvent(p.view, c).copyToPane);
}

// While the drawing is busy a tick keeps the timer running but leaves M4 untouched.
TEST(View, ChangerTicksWaitForAReshapeableDrawing) {
    DrawnPolytope p(kUnitCubeForms);
    const Matrix0303 m0 = p.poly.M4;
    OnMouseDownPM(p.view, 2);
    p.busy = true;
    ViewContext c = p.Ctx();
    const ViewOutcome out = OnTimerEvent(p.view, c);
    EXPECT_TRUE(out.tickAgain);
    EXPECT_FALSE(out.copyToPane);
    EXPECT_EQ(p.poly.M4, m0);
}

TEST(View, NextTickKeepsThePeriodButNeverQueues) {
    // The delay is 50 ms minus the time already spent, with a floor of 10 ms. For example, 12.4
    // spent gives 37.6, rounded to 38, and 45 spent gives 10 rather than 5.
    EXPECT_EQ(NextTickDelayMs(0), 50);
    EXPECT_EQ(NextTickDelayMs(12.4), 38);
    EXPECT_EQ(NextTickDelayMs(45), 10);
    EXPECT_EQ(NextTickDelayMs(400), 10);
}

// Each call toggles drawAlsoCube. Switching on draws the box over the plain picture, and switching
// off restores it pixel for pixel; the third call therefore reproduces the boxed picture exactly,
// not a doubled box.
TEST(View, BoxSwitchShowsOneLayerEachTimeItIsOn) {
    DrawnPolytope p(kUnitCubeForms);
    const auto plain = p.Pane();
    ViewContext c = p.Ctx();
    ViewOutcome out = OnDrawInCube(c);
    EXPECT_EQ(out.cubeCaption, "Hide Cube");
    EXPECT_TRUE(out.copyToPane);
    const auto boxed = p.Pane();
    EXPECT_GT(DifferentPixels(plain, boxed), 10000);
    out = OnDrawInCube(c);
    EXPECT_EQ(out.cubeCaption, "Show in Cube");
    EXPECT_EQ(DifferentPixels(plain, p.Pane()), 0);
    OnDrawInCube(c);
    EXPECT_EQ(DifferentPixels(boxed, p.Pane()), 0);
    EXPECT_TRUE(p.rst.drawAlsoCube);

    // Before any drawing only the setting changes.
    p.alreadyDrawn = false;
    // With nothing drawn, the call still toggles drawAlsoCube (from on to off here) but copies
    // nothing to the pane.
    ViewContext idle = p.Ctx();
    out = OnDrawInCube(idle);
    EXPECT_FALSE(out.copyToPane);
    EXPECT_FALSE(p.rst.drawAlsoCube);
    EXPECT_EQ(DifferentPixels(boxed, p.Pane()), 0);
}
