/*
 * Pixels are copied from an X display into a QImage, and images are reduced to single figures that
 * a test can compare with a threshold. Grabbing opens a connection of its own for each call and
 * closes it on return. The two measures need no display and work on any image, and neither keeps
 * state between calls.
 */
#include "tests/support/desktop/ScreenImage.h"

#include <xcb/xcb.h>

#include <QColor>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. The channels are made
// linear before they are weighted, so middle grey (128) gives about 0.22, not 0.5.
double luminance(QRgb pixel)
{
    const auto linear = [](int value) {
        const double channel = value / 255.0;
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

} // namespace

std::optional<QImage> ScreenImage::grab(const QString& display, const QRect& area)
{
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, which is why the error is asked for
    // separately and why the handle is released in that case too.
    const Connection connection(xcb_connect(display.toLocal8Bit().constData(), &screenNumber), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) {
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;
    // The X server refuses an area that reaches beyond the root window, so it is clipped first. An
    // area of 100×50 at (-10, 0) yields an image of 90×50 whose left edge is the screen's, not the
    // area's.
    const QRect shown = area.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    if (shown.isEmpty()) {
        return std::nullopt;
    }
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection.get(),
                            xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          static_cast<int16_t>(shown.x()), static_cast<int16_t>(shown.y()),
                                          static_cast<uint16_t>(shown.width()), static_cast<uint16_t>(shown.height()),
                                          ~0U),
                            nullptr),
        &std::free);
    // The length check proves four bytes a pixel and no padding between rows, which the copying
    // below relies on.
    const auto bytes = static_cast<qsizetype>(shown.width()) * shown.height() * 4;
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) != bytes) {
        return std::nullopt;
    }
    // 32 bits a pixel, blue first on a little-endian server: Qt's RGB32 as it lies in memory.
    QImage image(shown.size(), QImage::Format_RGB32);
    // The rows are copied because the reply's memory is freed on return.
    for (int y = 0; y < shown.height(); ++y) {
        std::memcpy(image.scanLine(y), xcb_get_image_data(reply.get()) + static_cast<qsizetype>(y) * shown.width() * 4,
                    static_cast<std::size_t>(shown.width()) * 4);
    }
    return image;
}

int ScreenImage::medianLightness(const QImage& image)
{
    std::vector<int> levels;
    levels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            levels.push_back(QColor(image.pixel(x, y)).lightness());
        }
    }
    if (levels.empty()) {
        return 0;
    }
    // Only the middle element has to be in its sorted place, so a full sort is spared. With an
    // even count it is the upper of the two middle ones: 10, 20, 30, 200 gives 30.
    const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
    std::nth_element(levels.begin(), middle, levels.end());
    return *middle;
}

// Takes the commonest colour as the ground and the twentieth of the pixels furthest from it in
// luminance as the symbol, then returns their contrast ratio: 1 for a plain image, up to 21 for
// black against white.
double ScreenImage::symbolContrast(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The top byte is forced to opaque so that pixels of one colour are counted together
            // whatever it holds.
            ++counts[image.pixel(x, y) | 0xff000000U];
        }
    }
    if (counts.isEmpty()) {
        return 1.0;
    }
    const auto commonest = std::max_element(counts.cbegin(), counts.cend());
    const double ground = luminance(commonest.key());
    std::vector<double> levels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            levels.push_back(luminance(image.pixel(x, y)));
        }
    }
    std::sort(levels.begin(), levels.end(),
              [ground](double a, double b) { return std::abs(a - ground) > std::abs(b - ground); });
    // 400 pixels give the 20 strongest; fewer than 20 would give none, so at least one is taken
    // and the division below never meets zero.
    const std::size_t strongest = std::max<std::size_t>(1, levels.size() / 20);
    double sum = 0;
    for (std::size_t i = 0; i < strongest; ++i) {
        sum += levels[i];
    }
    const double symbol = sum / static_cast<double>(strongest);
    // The lighter one goes on top, so light on dark and dark on light measure alike; the 0.05
    // keeps the divisor above zero for black.
    return (std::max(symbol, ground) + 0.05) / (std::min(symbol, ground) + 0.05);
}
