#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// A fixed table between the cases of an enumeration and their raw texts, looked up both ways.
template <typename Enum, std::size_t Size> class RawValueTable final {
public:
    constexpr explicit RawValueTable(std::array<std::pair<Enum, const char*>, Size> entries) : m_entries(entries) {}

    QString text(Enum value) const
    {
        for (const auto& [candidate, text] : m_entries) {
            if (candidate == value) {
                return QLatin1String(text);
            }
        }
        qFatal("enumeration value without a raw text");
    }

    // Exact, case-sensitive, whole-text match.
    std::optional<Enum> value(const QString& text) const
    {
        for (const auto& [value, rawText] : m_entries) {
            if (text == QLatin1String(rawText)) {
                return value;
            }
        }
        return std::nullopt;
    }

private:
    std::array<std::pair<Enum, const char*>, Size> m_entries;
};
