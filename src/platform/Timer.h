#pragma once

#include <QObject>

#include <chrono>

// A timer made by a Clock: it emits timeout() when its interval of that clock's time has passed, once or
// repeatedly. Restarting an active timer starts its interval anew. A timer lives on the thread that made it.
class Timer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Timer)

public:
    enum class Mode { singleShot, repeating };

    ~Timer() override = default;

    // Negative intervals count as zero.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The interval of the last start.
    virtual std::chrono::milliseconds interval() const = 0;

signals:
    void timeout();

protected:
    explicit Timer(QObject* parent = nullptr) : QObject(parent) {}
};
