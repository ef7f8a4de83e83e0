#pragma once

#include <QColor>

// Relative luminance and contrast ratio as the WCAG define them: the
// message colours and the table's focus frame are chosen with them, so that
// they read on a light and on a dark theme alike.
namespace Contrast {

double luminance(const QColor& c);
// From 1 (the same) to 21 (black on white); 4.5 is enough for text.
double ratio(const QColor& a, const QColor& b);

} // namespace Contrast
