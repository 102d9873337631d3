#pragma once
// 1-forms (10^12, -p) with p on the sphere of radius 10^6 in seeded random
// directions, one a line as a user pastes them: the half-spaces bounded by
// tangent planes of the sphere. Almost all of them are facets, so the engine
// works long and the results are large. With extraDigits, every entry gets
// that many random digits more, and GMP's share of the memory grows with
// them. Shared by the window's tests and its benchmark.

#include <QRandomGenerator>
#include <QString>

#include <cmath>

inline QString SphereForms(int n, int extraDigits = 0) {
    QRandomGenerator rng(7);
    auto more = [&] {
        QString digits;
        for (int k = 0; k < extraDigits; ++k)
            digits += QChar('0' + rng.bounded(10));
        return digits;
    };
    QString text;
    text.reserve(n * (40 + 4 * extraDigits));
    for (int i = 0; i < n; ++i) {
        double v[3], r = 0;
        for (double& c : v) {
            c = rng.generateDouble() * 2 - 1;
            r += c * c;
        }
        r = std::sqrt(r) + 1e-9;
        text += QStringLiteral("{1000000000000%1, %2%3, %4%5, %6%7}\n")
                    .arg(more())
                    .arg(qRound64(-1e6 * v[0] / r))
                    .arg(more())
                    .arg(qRound64(-1e6 * v[1] / r))
                    .arg(more())
                    .arg(qRound64(-1e6 * v[2] / r))
                    .arg(more());
    }
    return text;
}
