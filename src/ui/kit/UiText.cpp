#include "ui/kit/UiText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr int maximumDecimals = 6;

} // namespace

QString UiText::number(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, maximumDecimals);
    if (!std::isfinite(value)) {
        value = 0;
    }
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0 || !std::isfinite(rounded)) {
        // A tiny negative value rounds to -0, and a huge one overflows once scaled: show 0 and the value itself.
        rounded = rounded == 0 ? 0.0 : value;
    }
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', decimals);
}

QString UiText::percent(double fraction)
{
    return number(fraction * 100, 0) + u'%';
}
