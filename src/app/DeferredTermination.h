#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Clock;
class Timer;

// The application's answer "terminate later": asked to end, it first runs the steps that must finish before the
// process goes (each reports when it is done) and then proceeds with termination once all have reported, or once
// the bound has passed, whichever comes first. Desktop session managers kill a program that is slow to end, so
// waiting longer would only lose the rest of the orderly end. A second request while one waits changes nothing.
//
// Main thread only.
class DeferredTermination final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeferredTermination)

public:
    static constexpr std::chrono::milliseconds bound{5000};

    // A step gets the function to call when it has finished; it may call it at once or later, once.
    using Step = std::function<void(std::function<void()> done)>;

    // `proceed` goes on with termination; it runs once. The clock outlives the object.
    DeferredTermination(Clock& clock, std::function<void()> proceed, QObject* parent = nullptr);
    ~DeferredTermination() override;

    // A step run on every request, in the order added; the name appears in the log when it does not finish in time.
    void addStep(const QString& name, Step step);

    void request();
    bool isTerminating() const { return m_terminating; }

private:
    void stepDone(std::size_t index);
    void proceedIfAllDone();
    void proceed();

    struct NamedStep {
        QString name;
        Step step;
        bool done = false;
    };

    const std::unique_ptr<Timer> m_bound;
    std::function<void()> m_proceed;
    std::vector<NamedStep> m_steps;
    bool m_terminating = false;
    bool m_proceeded = false;
};
