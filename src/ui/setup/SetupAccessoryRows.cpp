/*
 * Keeps the rows in a vector sorted by name: add finds a light's old row through indexOf, erases
 * it and inserts the new one at its sorted place.
 */
#include "ui/setup/SetupAccessoryRows.h"

#include <algorithm>

const QString SetupAccessoryRows::image = QStringLiteral("icon_bluetooth");

void SetupAccessoryRows::add(const QUuid& identifier, const QString& name, bool hasImage)
{
    if (const std::optional<qsizetype> existing = indexOf(identifier)) {
        // Erased before the place is searched for, so a light reported under a new name moves to
        // where that name belongs.
        m_rows.erase(m_rows.begin() + *existing);
    }
    // The search needs rows that are already sorted, which holds because rows are inserted nowhere
    // else. The comparison is QString's own and case-sensitive, so "Zed" comes before "alpha".
    const auto place = std::upper_bound(m_rows.begin(), m_rows.end(), name,
                                        [](const QString& newName, const Row& row) { return newName < row.name; });
    m_rows.insert(place, Row{identifier, name, hasImage});
}

void SetupAccessoryRows::remove(const QUuid& identifier)
{
    std::erase_if(m_rows, [&identifier](const Row& row) { return row.identifier == identifier; });
}

std::optional<SetupAccessoryRows::Row> SetupAccessoryRows::row(qsizetype index) const
{
    if (index < 0 || index >= static_cast<qsizetype>(m_rows.size())) {
        return std::nullopt;
    }
    return m_rows[static_cast<std::size_t>(index)];
}

std::optional<qsizetype> SetupAccessoryRows::indexOf(const QUuid& identifier) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&identifier](const Row& row) { return row.identifier == identifier; });
    if (found == m_rows.end()) {
        return std::nullopt;
    }
    return found - m_rows.begin();
}
