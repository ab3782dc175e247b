/*
 * Runs the registered steps when termination is requested and calls m_proceed once, either when
 * the last step reports or when the bound runs out. request() starts the timer before the first
 * step, and each step gets a callback that knows its index. Both ways out meet in proceed(), whose
 * flag makes the later one a no-op.
 */
#include "app/DeferredTermination.h"

#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>

DeferredTermination::DeferredTermination(Clock& clock, std::function<void()> proceed, QObject* parent)
    : QObject(parent), m_bound(clock.createTimer(Timer::Mode::singleShot)), m_proceed(std::move(proceed))
{
    connect(m_bound.get(), &Timer::timeout, this, [this] {
        QStringList waiting;
        for (const NamedStep& step : m_steps) {
            if (!step.done) {
                waiting.append(step.name);
            }
        }
        LD_LOG(Error, UserInterface,
               QStringLiteral("terminating after %1 ms without waiting longer for: %2")
                   .arg(bound.count())
                   .arg(waiting.join(QStringLiteral(", "))));
        this->proceed();
    });
}

DeferredTermination::~DeferredTermination() = default;

void DeferredTermination::addStep(const QString& name, Step step)
{
    // Steps belong before request(): one added later is never run, yet counts as unfinished and
    // holds termination until the bound.
    m_steps.push_back({name, std::move(step)});
}

void DeferredTermination::request()
{
    if (m_terminating) {
        return;
    }
    m_terminating = true;
    m_bound->start(bound);
    for (std::size_t index = 0; index < m_steps.size() && !m_proceeded; ++index) {
        // A step may report long after termination has gone on without it.
        m_steps[index].step([self = QPointer<DeferredTermination>(this), index] {
            if (self != nullptr) {
                self->stepDone(index);
            }
        });
    }
    // With no steps, nothing calls stepDone(); all_of over an empty list is true, so termination
    // proceeds here at once.
    proceedIfAllDone();
}

void DeferredTermination::stepDone(std::size_t index)
{
    m_steps[index].done = true;
    proceedIfAllDone();
}

void DeferredTermination::proceedIfAllDone()
{
    if (std::all_of(m_steps.cbegin(), m_steps.cend(), [](const NamedStep& step) { return step.done; })) {
        proceed();
    }
}

void DeferredTermination::proceed()
{
    if (m_proceeded) {
        return;
    }
    m_proceeded = true;
    m_bound->stop();
    m_proceed();
}
