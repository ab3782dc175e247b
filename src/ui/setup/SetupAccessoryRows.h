#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The lights the set-up offers, one row each, sorted by name. A light reported again replaces its row (with the
// later name); a light that went away takes every row of its identifier with it.
class SetupAccessoryRows final {
public:
    // The named image of the rows that show one.
    static const QString image;

    struct Row {
        QUuid identifier;
        QString name;
        // The row shows the Bluetooth image, when the program has one.
        bool hasImage = false;
        bool operator==(const Row&) const = default;
    };

    // Replaces the light's first row, if any, by the new one, sorted in after the rows of the same name.
    void add(const QUuid& identifier, const QString& name, bool hasImage);
    void remove(const QUuid& identifier);

    const std::vector<Row>& rows() const { return m_rows; }
    // The row at the index, none outside the list.
    std::optional<Row> row(qsizetype index) const;
    // The index of the light's row, none when it has none.
    std::optional<qsizetype> indexOf(const QUuid& identifier) const;

private:
    std::vector<Row> m_rows;
};
