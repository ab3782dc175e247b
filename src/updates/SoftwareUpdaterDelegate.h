#pragma once

#include "updates/AppcastItem.h"

#include <QString>

#include <optional>

// What the software updater asks of the object that follows its findings (the application's update manager). Each
// question has an answer that holds without a delegate.
class SoftwareUpdaterDelegate {
public:
    SoftwareUpdaterDelegate() = default;
    virtual ~SoftwareUpdaterDelegate() = default;
    SoftwareUpdaterDelegate(const SoftwareUpdaterDelegate&) = delete;
    SoftwareUpdaterDelegate& operator=(const SoftwareUpdaterDelegate&) = delete;

    // A feed address in place of the built-in one; nothing keeps the built-in feed.
    virtual std::optional<QString> feedURLString() { return std::nullopt; }
    // A version newer than the running one was found, by any check.
    virtual void didFindValidUpdate(const AppcastItem& item) { Q_UNUSED(item) }
    // Asked for every found update after didFindValidUpdate(): whether the updater may show it now (open its release
    // page). A check the user asked for shows it whatever the answer.
    virtual bool mayShowUpdate(const AppcastItem& item)
    {
        Q_UNUSED(item)
        return false;
    }
    // A check ended, whatever it found.
    virtual void didFinishUpdateCycle() {}
};
