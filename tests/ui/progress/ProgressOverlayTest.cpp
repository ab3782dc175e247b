/*
 * Checks the overlay that covers a row while work is in progress, the plate it draws and the panel
 * that shows a message. The row tests send real mouse events through the row's window, first
 * uncovered, then covered, then uncovered again, and watch whether the button and slider react.
 * The others read geometry, texts, accessible names and rendered pixels.
 */
#include "tests/support/ui/TransparentRender.h"
#include "ui/progress/ProgressOverlayBackgroundView.h"
#include "ui/progress/ProgressOverlayToastView.h"
#include "ui/progress/ProgressOverlayViewController.h"
#include "ui/progress/ProgressPanelController.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A light row in miniature: a button and a slider, laid out by the row, that the overlay must keep from the mouse.
class CoveredRow : public ::testing::Test {
protected:
    CoveredRow() : button(new QPushButton(QStringLiteral("Power"))), slider(new QSlider(Qt::Horizontal))
    {
        auto* layout = new QVBoxLayout(&row);
        // Adding the widgets to the layout makes the row their parent, so the row deletes them;
        // the fixture's pointers do not own them.
        layout->addWidget(button);
        layout->addWidget(slider);
        row.resize(300, 120);
        slider->setRange(0, 100);
        row.show();
        // The window handle used for the clicks exists once the row is shown, and the window
        // should be exposed before events are sent to it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&row));
    }

    // Through the window, as the platform delivers a click: the widget under the pointer receives it.
    void clickAt(const QPoint& position) { QTest::mouseClick(row.windowHandle(), Qt::LeftButton, {}, position); }

    QWidget row;
    QPushButton* button;
    QSlider* slider;
};

TEST_F(CoveredRow, ClicksReachTheRowOnlyWhileUncovered)
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Proves that clicks arrive at all. Without it, the unchanged count under the overlay would
    // mean nothing.
    clickAt(button->geometry().center());
    ASSERT_EQ(clicked.count(), 1);

    ProgressOverlayViewController overlay;
    overlay.setTitle(QStringLiteral("Activating Scene…"));
    overlay.embed(&row);
    EXPECT_EQ(overlay.view()->geometry(), row.rect());
    const QRect track = slider->geometry();
    clickAt(button->geometry().center());
    clickAt(QPoint(track.right() - 10, track.center().y()));
    // A drag along the whole track, in addition to the single clicks, since a slider also reacts
    // to press and move.
    QTest::mousePress(row.windowHandle(), Qt::LeftButton, {}, QPoint(track.left() + 5, track.center().y()));
    QTest::mouseMove(row.windowHandle(), QPoint(track.right() - 5, track.center().y()));
    QTest::mouseRelease(row.windowHandle(), Qt::LeftButton, {}, QPoint(track.right() - 5, track.center().y()));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(slider->value(), 0);

    overlay.removeFromCoveredView();
    clickAt(button->geometry().center());
    EXPECT_EQ(clicked.count(), 2);
    // The same point that had no effect under the overlay now moves the slider, so it was the
    // overlay that held the click back.
    clickAt(QPoint(track.right() - 10, track.center().y()));
    EXPECT_GT(slider->value(), 0);
    EXPECT_EQ(row.layout()->count(), 2); // the row's own layout was left as it was
}

TEST_F(CoveredRow, OverlayFollowsTheRowAndShowsItsTitle)
{
    ProgressOverlayViewController overlay;
    overlay.embed(&row);
    // Here the title is set after embedding, in the other test before it; both orders have to
    // work.
    overlay.setTitle(QStringLiteral("Activating Scene…"));
    row.resize(400, 150);
    // Lets pending resize and layout events run before the geometry is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay.view()->geometry(), row.rect());
    const QList<QLabel*> labels = overlay.view()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Activating Scene…"));
    // The label must sit directly on the toast plate. inherits compares class names through the
    // meta-object.
    EXPECT_NE(labels.first()->parentWidget()->inherits("ProgressOverlayToastView"), false);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(overlay.view());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Activating Scene…"));
}

TEST(ProgressOverlayToastView, DarkRoundedPlateWithTransparentCorners)
{
    ProgressOverlayToastView toast;
    toast.resize(200, 80);
    const QImage image = renderTransparent(toast);
    EXPECT_TRUE(colorsClose(image.pixelColor(100, 40), QColor(85, 85, 85, 230), 2));
    // The middle of the top edge, far from the arcs, must be filled right up to the first row of
    // pixels, though with a wider tolerance than the centre.
    EXPECT_TRUE(colorsClose(image.pixelColor(100, 0), QColor(85, 85, 85, 230), 40)); // straight top edge
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(199, 79).alpha(), 0);
    // Radius 20: a point 5 in from the corner on the diagonal lies outside the arc.
    EXPECT_EQ(image.pixelColor(4, 4).alpha(), 0);
    // The arc's centre is (20, 20). The middle of pixel (8, 8) is about 16.3 away from it and so
    // inside the radius of 20, while that of pixel (4, 4) is about 21.9 away and outside.
    EXPECT_GT(image.pixelColor(8, 8).alpha(), 0);
}

TEST(ProgressPanelController, MessageIsStoredAsGivenAndShown)
{
    ProgressPanelController panel;
    EXPECT_TRUE(panel.message().isEmpty());
    QSignalSpy changed(&panel, &ProgressPanelController::messageChanged);
    // The spaces in front and the line break at the end must survive in the stored message, the
    // label and the property alike; nothing is trimmed.
    panel.setMessage(QStringLiteral("  Updating firmware…\n"));
    EXPECT_EQ(panel.message(), QStringLiteral("  Updating firmware…\n"));
    EXPECT_EQ(panel.messageLabel()->text(), panel.message());
    EXPECT_EQ(panel.property("message").toString(), panel.message());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panel.progressIndicator()->maximum(), 0); // busy, no fraction
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
