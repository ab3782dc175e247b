#include "ui/kit/Appearance.h"

#include "ui/kit/LumidockStyle.h"

#include <QApplication>

#include <utility>

namespace {

struct Colours {
    QColor window;
    QColor base;
    QColor alternateBase;
    QColor text;
    QColor disabledText;
    QColor placeholderText;
    QColor button;
    QColor light;
    QColor midlight;
    QColor mid;
    QColor dark;
    QColor shadow;
    // Links and the accent.
    QColor accent;
    // The selection's highlight, under white text that must read on it (4.5:1).
    QColor selection;
};

QPalette paletteOf(const Colours& colours)
{
    const std::pair<QPalette::ColorRole, QColor Colours::*> roles[] = {
        {QPalette::Window, &Colours::window},
        {QPalette::WindowText, &Colours::text},
        {QPalette::Base, &Colours::base},
        {QPalette::AlternateBase, &Colours::alternateBase},
        {QPalette::ToolTipBase, &Colours::base},
        {QPalette::ToolTipText, &Colours::text},
        {QPalette::PlaceholderText, &Colours::placeholderText},
        {QPalette::Text, &Colours::text},
        {QPalette::Button, &Colours::button},
        {QPalette::ButtonText, &Colours::text},
        {QPalette::Light, &Colours::light},
        {QPalette::Midlight, &Colours::midlight},
        {QPalette::Mid, &Colours::mid},
        {QPalette::Dark, &Colours::dark},
        {QPalette::Shadow, &Colours::shadow},
        {QPalette::Highlight, &Colours::selection},
        {QPalette::Link, &Colours::accent},
        {QPalette::LinkVisited, &Colours::accent},
    };
    QPalette palette;
    for (const auto& [role, colour] : roles) {
        palette.setColor(role, colours.*colour);
    }
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colours.disabledText);
    }
    return palette;
}

} // namespace

QPalette Appearance::darkPalette()
{
    return paletteOf({
        .window = QColor(0x2b, 0x2b, 0x2d),
        .base = QColor(0x1e, 0x1e, 0x20),
        .alternateBase = QColor(0x2b, 0x2b, 0x2d),
        .text = QColor(0xec, 0xec, 0xec),
        .disabledText = QColor(0x7a, 0x7a, 0x7e),
        // Also the small secondary text (hints, notes, subtitles): 4.5:1 on every surface.
        .placeholderText = QColor(0xa4, 0xa4, 0xa9),
        .button = QColor(0x3a, 0x3a, 0x3d),
        .light = QColor(0x4a, 0x4a, 0x4e),
        .midlight = QColor(0x3e, 0x3e, 0x42),
        .mid = QColor(0x30, 0x30, 0x33),
        .dark = QColor(0x19, 0x19, 0x1b),
        .shadow = Qt::black,
        // Bright enough to read as a link on the fields; the selection is darker, for the white text on it.
        .accent = QColor(0x3a, 0x82, 0xf7),
        .selection = QColor(0x2d, 0x6d, 0xdb),
    });
}

QPalette Appearance::lightPalette()
{
    // Text and the accent dark enough to read on the window, the fields and the buttons (4.5:1 at least); the frames
    // Fusion draws from Mid and Dark stand out from the window.
    return paletteOf({
        .window = QColor(0xec, 0xec, 0xee),
        .base = Qt::white,
        .alternateBase = QColor(0xf5, 0xf5, 0xf7),
        .text = QColor(0x1d, 0x1d, 0x1f),
        .disabledText = QColor(0x80, 0x80, 0x86),
        // Dark enough that small secondary text, whose thin strokes are drawn lighter than their colour, still reads
        // on the set-up tiles' darkened surface.
        .placeholderText = QColor(0x53, 0x53, 0x58),
        .button = QColor(0xf8, 0xf8, 0xfa),
        .light = Qt::white,
        .midlight = QColor(0xf4, 0xf4, 0xf6),
        .mid = QColor(0xb4, 0xb4, 0xba),
        .dark = QColor(0x8e, 0x8e, 0x94),
        .shadow = QColor(0x5a, 0x5a, 0x60),
        .accent = QColor(0x1a, 0x6b, 0xe0),
        .selection = QColor(0x1a, 0x6b, 0xe0),
    });
}

QPalette Appearance::palette(ColorScheme scheme)
{
    return scheme == ColorScheme::Light ? lightPalette() : darkPalette();
}

void Appearance::apply(ColorScheme scheme)
{
    if (qobject_cast<LumidockStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new LumidockStyle);
    }
    QApplication::setPalette(palette(scheme));
}
