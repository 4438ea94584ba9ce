// Text colours kept readable on their background, whatever the theme's palette says.
#pragma once

#include <QColor>

// The contrast of two colours as the web's accessibility guidelines measure it: 1 (none) to 21
// (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// `ink` itself where it stands out from `background` by at least `minRatio`; otherwise `ink`
// blended towards white or black (whichever the background is further from) until it does.
QColor ReadableOn(const QColor& ink, const QColor& background, double minRatio = 4.5);
