/*
 * Checks that the standard keys close a window through its normal close path, and that
 * firstTabStop() finds the control where keyboard focus should begin. The fixture shows a window
 * with a plain button and a field that keeps Escape for itself, then sends key presses to one or
 * the other. The window counts close requests and can refuse them, which tells a real request from
 * a window that is merely hidden.
 */
#include "ui/kit/WindowKeys.h"

#include "tests/support/ui/CloseKeys.h"
#include "tests/support/ui/WidgetInput.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A window that may refuse to close, as one holding an unsaved edit does.
class RefusingWindow final : public QWidget {
public:
    bool refuses = false;
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        // An event that is not accepted keeps the window open. The request has been counted by
        // then, refused or not.
        event->setAccepted(!refuses);
    }
};

// A field that undoes with Escape, so that Escape is its own.
class EscapeTakingField final : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            // Qt passes a key press on to the parent widget only when it is ignored, so accepting
            // Escape ends it here.
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

struct WindowKeysFixture : ::testing::Test {
    WindowKeysFixture()
    {
        // The member initialisers have run before this body, so the button and the field exist.
        // The layout makes them children of the window, which deletes them.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(field);
        WindowKeys::closeOnStandardKeys(window);
        // EXPECT and not ASSERT, because the fatal macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(WidgetInput::showActive(window));
        button->setFocus();
    }

    RefusingWindow window;
    QPushButton* button = new QPushButton(QStringLiteral("Identify"));
    EscapeTakingField* field = new EscapeTakingField;
};

TEST_F(WindowKeysFixture, EscapeAndTheCloseKeyCloseTheWindowAsItsTitleBarDoes)
{
    for (const CloseKey& key : closeKeys) {
        SCOPED_TRACE(key.name);
        window.closeRequests = 0;
        // Refused: the window stays, as it would from its title bar.
        window.refuses = true;
        QTest::keyClick(button, key.key, key.modifiers);
        EXPECT_EQ(window.closeRequests, 1);
        EXPECT_TRUE(window.isVisible());

        window.refuses = false;
        QTest::keyClick(button, key.key, key.modifiers);
        // Counted on from the refused press, so the accepted one makes two.
        EXPECT_EQ(window.closeRequests, 2);
        EXPECT_FALSE(window.isVisible());
        // The window has just closed, so it is shown and focused again for the next key in the
        // list.
        ASSERT_TRUE(WidgetInput::showActive(window));
        button->setFocus();
    }
}

TEST_F(WindowKeysFixture, EscapeThatAControlTakesLeavesTheWindowOpen)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(window.closeRequests, 0);
    EXPECT_TRUE(window.isVisible());
    // With a modifier Escape is another key.
    QTest::keyClick(button, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(window.closeRequests, 0);
}

TEST(WindowKeysTest, TheFirstTabStopIsTheFirstControlTheKeyboardCanTakeInTheArea)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QPushButton(QStringLiteral("Outside"));
    auto* area = new QWidget;
    auto* areaLayout = new QVBoxLayout(area);
    auto* label = new QLabel(QStringLiteral("Name"));
    auto* clickOnly = new QLineEdit;
    clickOnly->setFocusPolicy(Qt::ClickFocus);
    auto* hidden = new QPushButton(QStringLiteral("Hidden"));
    // Hidden explicitly, since before the window shows no widget is visible and that alone must
    // not rule a control out.
    hidden->hide();
    auto* disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto* proxied = new QWidget;
    proxied->setFocusPolicy(Qt::StrongFocus);
    auto* first = new QCheckBox(QStringLiteral("First"));
    // Focus given to this widget goes to the check box, so the search has to answer with the check
    // box and not with the widget in front of it.
    proxied->setFocusProxy(first);
    auto* second = new QPushButton(QStringLiteral("Second"));
    layout->addWidget(outside);
    layout->addWidget(area);
    for (QWidget* widget : QList<QWidget*>{label, clickOnly, hidden, disabled, proxied, first, second}) {
        areaLayout->addWidget(widget);
    }
    // Before the window shows too: a window opens with its focus set.
    EXPECT_EQ(WindowKeys::firstTabStop(*area), first);
    EXPECT_EQ(WindowKeys::firstTabStop(window), outside);
    // This rules out the proxied widget as well, because its focus would go to a disabled control.
    // Once the second button is hidden too, no control is left and the result is null.
    first->setEnabled(false);
    EXPECT_EQ(WindowKeys::firstTabStop(*area), second);
    second->hide();
    EXPECT_EQ(WindowKeys::firstTabStop(*area), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
