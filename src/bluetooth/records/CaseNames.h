#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

// The cases of an enumeration whose values are its raw values on the set-up wire, with the case names that log
// lines and identifiers show. A raw value outside the table is no case.
template <typename Enum, std::size_t Size> class CaseNames final {
public:
    using RawValue = std::underlying_type_t<Enum>;

    constexpr explicit CaseNames(std::array<std::pair<Enum, const char*>, Size> entries) : m_entries(entries) {}

    std::optional<Enum> value(RawValue rawValue) const
    {
        for (const auto& [candidate, name] : m_entries) {
            if (static_cast<RawValue>(candidate) == rawValue) {
                return candidate;
            }
        }
        return std::nullopt;
    }

    QString name(Enum value) const
    {
        for (const auto& [candidate, name] : m_entries) {
            if (candidate == value) {
                return QLatin1String(name);
            }
        }
        qFatal("enumeration value without a case name");
    }

private:
    std::array<std::pair<Enum, const char*>, Size> m_entries;
};
