#pragma once
// The view state of the main window: the mouse in the drawing pane, the scale
// and speed cursors, the cut-form changers with their elementary rotations,
// and the highlighted vertex or edge. Indices 1..3 and 1..6 are the tags of
// the controls (index 0 unused), as the handlers receive them.

#include "core/types.h"

#include <array>

namespace pc {

struct TViewState {
    IntPoint prevPt;       // previous mouse position in the pane
    IntPoint curPt;        // current mouse position in the pane
    bool tracking = false; // a right-button drag in the pane is in progress

    std::array<int, 4> crsPos{0, 80, 80, 80}; // scale cursor i at pixel 1..159; 80 is scale 1
    std::array<bool, 4> trackCrs{};           // scale cursor i was grabbed by the last press
    bool trackSpeedCrs = false;
    int speedCrsPos = 13; // 2..130
    double speed = 0.1;   // speedCrsPos / 132

    std::array<bool, 7> pmPressed{};     // cut-form changer t (1..6) is held
    std::array<Matrix0303, 7> elemRot{}; // the rotation changer t applies, from speed

    Vector3 mi{}; // corners of the drawn vertices' box, from the last drawing
    Vector3 ma{};

    int infVertex = -1;   // highlighted vertex, -1 when none
    Pair infEdge{-1, -1}; // highlighted edge, smaller index first
};

// The scale cursor's 160 pixels cover the scales 0.05 to 20 logarithmically,
// scale 1 at pixel 80.
double FromCursorPosToScale(int x);
int FromScaleToCursorPos(double sc);
double FromSpeedCursorPosToSpeed(int x);
int FromSpeedToCursorPos(double sp);

// elemRot[k], k = 1..3: the rotation by +speed·0.02 radians in the plane of
// coordinates 0 and k; elemRot[k + 3] the rotation by the opposite angle.
void BuildElemRot(TViewState& view);

} // namespace pc
