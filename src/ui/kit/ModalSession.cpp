#include "ui/kit/ModalSession.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace {

// The application has one stack of modal windows, so one count of sessions and one list of what waits for their end.
struct Sessions {
    int running = 0;
    QList<QPointer<QObject>> pendingDeletes;
    ModalSession::KeyAnswers keyAnswers;
};

Sessions& sessions()
{
    static Sessions state;
    return state;
}

void deleteAfterKeys(QObject& object)
{
    const ModalSession::KeyAnswers& keyAnswers = sessions().keyAnswers;
    if (!keyAnswers) {
        object.deleteLater();
        return;
    }
    // Through the event loop even then: the object is the context of its own wait.
    keyAnswers(object, [&object] { object.deleteLater(); });
}

// Waits for the modal window to hide or go, then asks again from the event loop: the application's modal stack
// changes only after the window's hide event, and another modal window may still be open.
class ModalWindowEnd final : public QObject {
public:
    ModalWindowEnd(QWidget& modal, QObject& context, std::function<void()> work)
        : QObject(&context), m_context(&context), m_work(std::move(work))
    {
        modal.installEventFilter(this);
        connect(&modal, &QObject::destroyed, this, &ModalWindowEnd::ended);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            ended();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void ended()
    {
        if (m_ended) {
            return;
        }
        m_ended = true;
        QTimer::singleShot(0, m_context, [context = m_context, work = std::move(m_work)]() mutable {
            if (context) {
                ModalSession::afterModalWindows(context, std::move(work));
            }
        });
        deleteLater();
    }

    QPointer<QObject> m_context;
    std::function<void()> m_work;
    bool m_ended = false;
};

} // namespace

ModalSession::ModalSession(QWidget* asker)
{
    // Counted first: the popup that closes below is let go of by its owner at once, and must wait.
    ++sessions().running;
    QWidget* window = asker != nullptr ? asker->window() : nullptr;
    if (window != nullptr && window->windowType() == Qt::Popup) {
        window->close();
        window = nullptr;
    }
    m_parentWindow = window;
}

ModalSession::~ModalSession()
{
    Sessions& state = sessions();
    if (--state.running > 0) {
        return;
    }
    const QList<QPointer<QObject>> pending = std::exchange(state.pendingDeletes, {});
    for (const QPointer<QObject>& object : pending) {
        if (object) {
            deleteAfterKeys(*object);
        }
    }
}

QWidget* ModalSession::parentWindow() const
{
    return m_parentWindow;
}

bool ModalSession::isRunning()
{
    return sessions().running > 0;
}

void ModalSession::deleteLater(QObject* object)
{
    if (object == nullptr) {
        return;
    }
    Sessions& state = sessions();
    if (state.running == 0) {
        deleteAfterKeys(*object);
    } else if (!state.pendingDeletes.contains(object)) {
        state.pendingDeletes.append(object);
    }
}

void ModalSession::setKeyAnswers(KeyAnswers keyAnswers)
{
    sessions().keyAnswers = std::move(keyAnswers);
}

void ModalSession::afterModalWindows(QObject* context, std::function<void()> work)
{
    if (context == nullptr) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        work();
        return;
    }
    new ModalWindowEnd(*modal, *context, std::move(work));
}
