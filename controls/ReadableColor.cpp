// Relative luminance, contrast ratio and the blend that makes a colour readable.
#include "ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns an sRGB channel from 0 to 1 into linear light; 0.5 becomes about 0.21.
double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

// Whole 8-bit channels, so that the colour is exactly what a painted pixel holds.
QColor Blend(const QColor& from, const QColor& to, double t) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // Rounds to the nearest step: from 0 to 255 at t = 0.05 gives 12.75, stored as 13.
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The order of the arguments does not matter. Equal colours give 1, black and white 21, and
    // the 0.05 keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& ink, const QColor& background, double minRatio) {
    if (ContrastRatio(ink, background) >= minRatio) {
        return ink;
    }
    const QColor target =
        ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background)
            ? QColor(Qt::white)
            : QColor(Qt::black);
    constexpr int kSteps = 20;
    // Moves from 5% to 95% in steps of 5% and stops at the first blend that passes, so the result
    // stays close to the ink's own hue.
    for (int step = 1; step < kSteps; ++step) {
        const QColor blended = Blend(ink, target, static_cast<double>(step) / kSteps);
        if (ContrastRatio(blended, background) >= minRatio) {
            return blended;
        }
    }
    // Returned even if it misses minRatio, being the stronger of the two extremes.
    return target;
}
