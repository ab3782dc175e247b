#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

#include <utility>

// The moves, resizes and paints that reach each watched row since the count was last cleared.
class RowEvents final : public QObject {
    Q_DISABLE_COPY_MOVE(RowEvents)

public:
    RowEvents() = default;
    ~RowEvents() override = default;

    int moves(const QWidget* row) const { return m_counts.value({row, QEvent::Move}); }
    int resizes(const QWidget* row) const { return m_counts.value({row, QEvent::Resize}); }
    int paints(const QWidget* row) const { return m_counts.value({row, QEvent::Paint}); }
    bool untouched(const QWidget* row) const { return moves(row) + resizes(row) + paints(row) == 0; }
    void watch(QWidget* row) { row->installEventFilter(this); }
    void clear() { m_counts.clear(); }

    // Lays out and draws what is pending in the window, now: the platform would draw it a few milliseconds later.
    static void settle(QWidget& window)
    {
        QCoreApplication::processEvents();
        QEvent paint(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &paint);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWidgetType()) {
            ++m_counts[{static_cast<const QWidget*>(watched), event->type()}];
        }
        return false;
    }

private:
    QHash<std::pair<const QWidget*, QEvent::Type>, int> m_counts;
};
