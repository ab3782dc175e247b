#pragma once

#include "ui/kit/ModalSession.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>
#include <vector>

// Stands in for the accessibility bridge's answers while it lives: every window let go of through the modal session
// waits until the test answers the keys held for it, so a test sees whether a window went that way. A window deleted
// any other way is gone without waiting.
class HeldKeyAnswers final {
public:
    HeldKeyAnswers()
    {
        ModalSession::setKeyAnswers(
            [this](QObject&, std::function<void()> then) { m_unanswered.push_back(std::move(then)); });
    }
    ~HeldKeyAnswers() { ModalSession::setKeyAnswers({}); }
    HeldKeyAnswers(const HeldKeyAnswers&) = delete;
    HeldKeyAnswers& operator=(const HeldKeyAnswers&) = delete;

    // How many windows wait for their keys.
    std::size_t waiting() const { return m_unanswered.size(); }
    // Answers every key held until now, and deletes what waited for them.
    void answerAll()
    {
        for (const std::function<void()>& answer : std::exchange(m_unanswered, {})) {
            answer();
        }
        runDeferredDeletes();
    }
    static void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    std::vector<std::function<void()>> m_unanswered;
};
