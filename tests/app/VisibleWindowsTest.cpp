#include "app/VisibleWindows.h"

#include <QCloseEvent>
#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// What a later copy of the program and the last window's close ask: which of the program's windows a person has open,
// and which of those they see.
TEST(VisibleWindowsTest, OnlyShownWindowsOfTheWindowManagerCount)
{
    enum class State { hidden, shown, minimised };
    const struct {
        const char* name;
        Qt::WindowFlags flags;
        State state;
        bool open;
        bool seen;
    } cases[] = {
        {"a shown window", Qt::Window, State::shown, true, true},
        {"a shown dialog", Qt::Dialog, State::shown, true, true},
        {"a hidden window", Qt::Window, State::hidden, false, false},
        {"a minimised window", Qt::Window, State::minimised, true, false},
        {"a shown pop-up (the popover, a menu)", Qt::Popup, State::shown, false, false},
        {"a shown tooltip", Qt::ToolTip, State::shown, false, false},
        // The tray icon's own window.
        {"a window that bypasses the window manager", Qt::Window | Qt::BypassWindowManagerHint, State::shown, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>(nullptr, c.flags);
        if (c.state == State::shown) {
            window->show();
        } else if (c.state == State::minimised) {
            window->showMinimized();
        }
        EXPECT_EQ(VisibleWindows::isOpen(*window), c.open);
        EXPECT_EQ(VisibleWindows::isSeen(*window), c.seen);
        EXPECT_EQ(VisibleWindows::anySeen({window.get()}), c.seen);
        EXPECT_EQ(VisibleWindows::anyOpen({window.get()}), c.open);
    }
    QWidget parent;
    parent.show();
    QWidget child(&parent);
    child.show();
    EXPECT_FALSE(VisibleWindows::isOpen(child)) << "a widget inside a window is none";
}

// A window that may refuse to close, as the settings window does when its question is answered Cancel; it notes each
// request in the order they came.
class RefusingWindow final : public QDialog {
public:
    RefusingWindow(QString name, QStringList& asked) : m_name(std::move(name)), m_asked(asked) {}

    bool refuses = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_asked.append(m_name);
        event->setAccepted(!refuses);
    }

private:
    QString m_name;
    QStringList& m_asked;
};

// What a quit asks of the program's windows: the modal one first, then the others; a refusal stops the quit there,
// leaving the windows not yet asked open.
TEST(VisibleWindowsTest, ClosingAllAsksTheModalWindowFirstAndStopsAtARefusal)
{
    QStringList asked;
    RefusingWindow plain(QStringLiteral("plain"), asked);
    RefusingWindow modal(QStringLiteral("modal"), asked);
    plain.show();
    modal.setModal(true);
    modal.show();

    modal.refuses = true;
    EXPECT_FALSE(VisibleWindows::closeAll());
    EXPECT_EQ(asked, QStringList{QStringLiteral("modal")});
    EXPECT_TRUE(modal.isVisible());
    EXPECT_TRUE(plain.isVisible());

    modal.refuses = false;
    EXPECT_TRUE(VisibleWindows::closeAll());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("modal"), QStringLiteral("modal"), QStringLiteral("plain")}));
    EXPECT_FALSE(VisibleWindows::anyOpen({&modal, &plain}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
