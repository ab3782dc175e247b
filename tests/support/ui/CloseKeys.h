#pragma once

#include <Qt>

#include <array>

// The keys a person closes a secondary window with, as widget tests press them: Escape and the desktop's close key.
struct CloseKey final {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

inline constexpr std::array<CloseKey, 2> closeKeys{{
    {"Escape", Qt::Key_Escape, Qt::NoModifier},
    {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
}};
