#pragma once

#include "foundation/config/Preferences.h"

#include <QString>

#include <chrono>
#include <optional>

// Chooses how often a light's accessory info is polled: more often while the light's settings view is open than
// while it is only listed. The intervals come from the user-defaults dictionary "accessoryInfoPollIntervals", read
// at every use, with its reader rule's fallback for a missing dictionary, entry or number.
class AccessoryInfoPollIntervalManager final {
public:
    enum class Context { mainTableView, settings };

    static QString rawValue(Context context);
    // Exactly "mainTableView" or "settings".
    static std::optional<Context> contextFromRawValue(const QString& text);

    Context context() const { return m_context; }
    void setContext(Context context) { m_context = context; }

    std::chrono::duration<double> interval(const Preferences& preferences) const;

private:
    Context m_context = Context::mainTableView;
};
