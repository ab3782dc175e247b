#pragma once

#include <QObject>

#include <optional>

// The keys held with the input the program is handling: the modifiers that the key, click, drag or wheel event being
// handled carries, from the moment it arrives until the program turns to work that no input caused (a timer, a
// socket, a queued call: a D-Bus message, a remote's request, a reply). Between inputs no key is held, whatever the
// desktop holds: a modifier held elsewhere on the desktop is no gesture at this program, and neither is one whose
// release the program never saw (Ctrl+W or Ctrl+Q that closed the window the keys went to).
//
// Qt's own record of the modifiers keeps those of the last input until the next one, however long ago it came.
//
// Follows the application's events while it lives. Main thread only.
class HandledInput final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HandledInput)

public:
    explicit HandledInput(QObject* parent = nullptr);
    ~HandledInput() override;

    // Those held with the input being handled; none between inputs.
    Qt::KeyboardModifiers modifiers() const { return m_handling.value_or(Qt::NoModifier); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The modifiers of the input being handled; none between inputs.
    std::optional<Qt::KeyboardModifiers> m_handling;
};
