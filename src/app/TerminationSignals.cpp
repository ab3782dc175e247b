/*
 * Carries the two handled signals from onSignal to the event loop: the notifier wakes readPipe,
 * which emits received once for each byte in the pipe. The descriptors are global because a
 * handler gets nothing but the signal number, which is why the constructor refuses a second
 * instance.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT};

int pipeEnds[2] = {-1, -1};

extern "C" void onSignal(int signalNumber)
{
    // write may change errno, and the interrupted code may be about to read its own.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a pending request to end; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (pipeEnds[0] >= 0) {
        qFatal("TerminationSignals installed twice");
    }
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qFatal("could not create the signal pipe");
    }
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    // Last, so that a signal finds the pipe already open.
    setHandler(onSignal);
}

TerminationSignals::~TerminationSignals()
{
    // First, so that no signal arriving later writes to a closed descriptor.
    setHandler(SIG_DFL);
    m_notifier.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = -1;
    pipeEnds[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = ::read(pipeEnds[0], bytes, sizeof bytes);
        // The pipe does not block: once it is drained, read returns -1 and the loop ends.
        if (count <= 0) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            emit received(bytes[i]);
        }
    }
}
