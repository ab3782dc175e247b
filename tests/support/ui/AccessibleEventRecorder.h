#pragma once

#include "ui/kit/AccessibleEvents.h"

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QVariant>

// Records the accessibility updates the interface sends while it lives (AccessibleEvents): on the tests' offscreen
// platform Qt passes none on, as no assistive tool listens.
class AccessibleEventRecorder final {
public:
    AccessibleEventRecorder()
        : m_previous(AccessibleEvents::setListener([this](QAccessibleEvent& event) { record(event); }))
    {
    }
    ~AccessibleEventRecorder() { AccessibleEvents::setListener(std::move(m_previous)); }
    AccessibleEventRecorder(const AccessibleEventRecorder&) = delete;
    AccessibleEventRecorder& operator=(const AccessibleEventRecorder&) = delete;

    // The values of the object's value changes, in their order.
    QVariantList valueChanges(const QObject* object) const
    {
        QVariantList values;
        for (const Entry& entry : m_entries) {
            if (entry.object == object && entry.type == QAccessible::ValueChanged) {
                values.append(entry.value);
            }
        }
        return values;
    }
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        QAccessible::Event type;
        QPointer<QObject> object;
        QVariant value;
    };

    void record(QAccessibleEvent& event)
    {
        QVariant value;
        if (event.type() == QAccessible::ValueChanged) {
            value = static_cast<QAccessibleValueChangeEvent&>(event).value();
        }
        m_entries.append({event.type(), event.object(), value});
    }

    AccessibleEvents::Listener m_previous;
    QList<Entry> m_entries;
};
