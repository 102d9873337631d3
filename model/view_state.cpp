/*
 * Converts between pixel positions of the cursors and the view's scale and speed, and builds the
 * six elementary rotations of the cut-form changers, each a fixed step whose angle grows with the
 * speed.
 */
#include "model/view_state.h"

#include <cmath>

namespace pc {

double FromCursorPosToScale(int x) {
    // Pixel 80 gives 0.05·e^2.9957 ≈ 1 and pixel 160 gives 0.05·400 = 20; 26.7047 in the inverse
    // below is 1/0.037446625.
    return 0.05 * std::exp(0.037446625 * x);
}

int FromScaleToCursorPos(double sc) {
    return static_cast<int>(std::lround(26.704676322632547 * std::log(20 * sc)));
}

double FromSpeedCursorPosToSpeed(int x) {
    return x / 132.0;
}

int FromSpeedToCursorPos(double sp) {
    return static_cast<int>(std::lround(132 * sp));
}

void BuildElemRot(TViewState& view) {
    // The speed 0.1 of a new window gives a step of 0.002 radians.
    const double a = view.speed * 0.02;
    const double c = std::cos(a), s = std::sin(a);
    for (int k = 1; k <= 3; ++k) {
        for (int sign = 0; sign < 2; ++sign) {
            Matrix0303& m = view.elemRot[k + 3 * sign];
            m = {};
            for (int i = 0; i < 4; ++i)
                m[i][i] = 1;
            const double sk = sign == 0 ? s : -s;
            m[0][0] = c;
            m[k][k] = c;
            m[k][0] = sk;
            m[0][k] = -sk;
        }
    }
}

} // namespace pc
