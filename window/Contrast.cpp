/*
 * Computes relative luminance from linearised channels, and the contrast ratio built on it.
 */
#include "Contrast.h"

#include <cmath>

namespace Contrast {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // Larger over smaller, so never below 1: white and black give 1.05 / 0.05 = 21.
    return la > lb ? la / lb : lb / la;
}

} // namespace Contrast
