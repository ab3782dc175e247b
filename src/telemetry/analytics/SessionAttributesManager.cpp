/*
 * Keeps the session's attributes in a map, where a later value replaces an earlier one under the
 * same key.
 */
#include "telemetry/analytics/SessionAttributesManager.h"

#include <limits>

void SessionAttributesManager::increment(const QString& key, qint64 amount)
{
    qint64 sum = amount;
    if (const auto found = m_attributes.find(key); found != m_attributes.end()) {
        if (const std::optional<qint64> current = found->second.asInt()) {
            // The builtin reports overflow instead of wrapping. Only a positive amount can pass
            // the maximum, so its sign picks the limit.
            if (__builtin_add_overflow(*current, amount, &sum)) {
                sum = amount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
            }
        }
    }
    m_attributes.insert_or_assign(key, sum);
}

void SessionAttributesManager::set(const QString& key, const PropertyValue& value)
{
    m_attributes.insert_or_assign(key, value);
}

void SessionAttributesManager::reset()
{
    m_attributes.clear();
}
