#pragma once

#include <QString>

// A dotted path of property names such as "currentLightValues.scene.id", as PathObserver follows it. Paths are named
// once beside the properties they lead through, so that code observing them uses a name the compiler checks rather
// than a string it cannot.
class PropertyPath final {
public:
    explicit constexpr PropertyPath(const char* dotted) : m_dotted(dotted) {}

    QString toString() const { return QString::fromLatin1(m_dotted); }

private:
    const char* m_dotted;
};
