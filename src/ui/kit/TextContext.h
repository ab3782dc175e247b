#pragma once

#include <QString>

// The texts of one control or window that is no QObject of its own, translated under one context as tr() would
// translate a class's texts. A source file names its context once and translates through it:
//
//     constexpr TextContext tr{"LightHiding"};
//     tr("Hide", "menu item that hides a light");
//
// A context may carry the translator's note that all its texts share ("Bluetooth set-up button"); a text that
// brings a note of its own is translated with that one instead.
class TextContext final {
public:
    constexpr explicit TextContext(const char* context, const char* comment = nullptr)
        : m_context(context), m_comment(comment)
    {
    }

    QString operator()(const char* text, const char* comment = nullptr) const;

private:
    const char* m_context;
    const char* m_comment;
};
