/*
 * Checks the small widget helpers: laying a child over a container, finding descendants of a type,
 * tinting a pixmap and composing the version text. The fill tests cover containers without a
 * layout, where fill() supplies one, and a container whose own layout has to stay untouched. They
 * read geometry after activating the layout or letting events run, because a resize alone need not
 * have placed the child yet.
 */
#include "ui/kit/ViewHelpers.h"
#include "tests/support/LogCapture.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(ViewHelpersTest, FillPutsTheChildEdgeToEdgeLessTheInsets)
{
    // The container is declared before the child that fill() gives it, so the child is destroyed
    // first. The other way round the container would delete an object that lives on the stack.
    QWidget container;
    container.resize(200, 100);
    QLabel child;
    ASSERT_TRUE(ViewHelpers::fill(container, child, QMargins(1, 2, 3, 4)));
    container.show();
    container.layout()->activate();
    EXPECT_EQ(child.parentWidget(), &container);
    // The insets are left, top, right, bottom: 200 - 1 - 3 is 196 wide, and 100 - 2 - 4 is 94
    // high.
    EXPECT_EQ(child.geometry(), QRect(1, 2, 196, 94));
    container.resize(300, 50);
    container.layout()->activate();
    EXPECT_EQ(child.geometry(), QRect(1, 2, 296, 44));
}

TEST(ViewHelpersTest, FilledChildrenLieOnTopOfEachOtherAndSizeTheContainer)
{
    QWidget container;
    QLabel first(QStringLiteral("a long first text"));
    QLabel second(QStringLiteral("b"));
    ASSERT_TRUE(ViewHelpers::fill(container, first, QMargins(5, 5, 5, 5)));
    ASSERT_TRUE(ViewHelpers::fill(container, second));
    // Filling again only replaces the insets.
    ASSERT_TRUE(ViewHelpers::fill(container, first, QMargins(10, 0, 10, 0)));
    // Two entries after three fills: the second fill of first has replaced its earlier entry.
    EXPECT_EQ(container.layout()->count(), 2);
    // The container asks for the widest child with its insets, here the long text plus 10 on
    // either side. The old insets of 5 no longer count.
    EXPECT_EQ(container.sizeHint().width(), first.sizeHint().width() + 20);
    container.resize(200, 100);
    container.show();
    container.layout()->activate();
    EXPECT_EQ(first.geometry(), QRect(10, 0, 180, 100));
    EXPECT_EQ(second.geometry(), QRect(0, 0, 200, 100));
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(container.childAt(100, 50), &first); // the latest fill is on top
}

TEST(ViewHelpersTest, FillLaysTheChildOverWhatTheContainersOwnLayoutArranges)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* button = new QPushButton(QStringLiteral("Power"));
    layout->addWidget(button);
    row.resize(300, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    auto* cover = new QWidget;
    ASSERT_TRUE(ViewHelpers::fill(row, *cover, QMargins(1, 2, 3, 4)));
    EXPECT_EQ(row.layout(), layout);
    EXPECT_EQ(cover->parentWidget(), &row);
    // Qt leaves a child hidden when it is added to a parent already on screen, so fill() has to
    // show the cover itself.
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), QRect(1, 2, 296, 54));
    // The cover lies above the button in the stacking order, so a click at the button's middle
    // would land on the cover.
    EXPECT_EQ(row.childAt(button->geometry().center()), cover);
    row.resize(400, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(cover->geometry(), QRect(1, 2, 396, 74));

    // Taken away again, the row's controls are on top and nothing follows the row any more.
    delete cover;
    row.resize(200, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(row.childAt(button->geometry().center()), button);
}

TEST(ViewHelpersTest, FillRefusesAChildThatHoldsTheContainerAndLogsIt)
{
    const LogCapture log;
    QWidget container;
    QWidget inner(&container);
    // inner is already a child of container, so putting container inside it would make a cycle of
    // parents. The next call is the shortest such cycle, a widget inside itself.
    EXPECT_FALSE(ViewHelpers::fill(inner, container));
    EXPECT_FALSE(ViewHelpers::fill(container, container));
    // A refusal leaves no trace: no parent is set and no layout is made.
    EXPECT_EQ(container.parentWidget(), nullptr);
    EXPECT_EQ(container.layout(), nullptr);
    // Flushed before counting, so that messages still waiting in the logger are included, one for
    // each refused call.
    Logger::flush();
    EXPECT_EQ(
        log.count(QStringLiteral("fill(with:insets:): fillWithSubview: not calling fillWithSubview to prevent crash")),
        2);
}

TEST(ViewHelpersTest, AllSubviewsAreFoundDepthFirstInTheirOrder)
{
    QWidget root;
    auto* stack = new QWidget(&root);
    auto* row = new QHBoxLayout(stack);
    auto* first = new QPushButton(QStringLiteral("one"));
    auto* label = new QLabel(QStringLiteral("label"));
    auto* second = new QPushButton(QStringLiteral("two"));
    row->addWidget(first);
    row->addWidget(label);
    row->addWidget(second);
    auto* field = new QLineEdit(&root);
    auto* nested = new QPushButton(QStringLiteral("three"), field);

    // The stack's two buttons come before the one nested in the field, since a branch is finished
    // before the next sibling starts. Widgets of other types are left out of the result but are
    // still searched, as the field is here.
    EXPECT_EQ(ViewHelpers::allSubviews<QAbstractButton>(root), (QList<QAbstractButton*>{first, second, nested}));
    EXPECT_EQ(ViewHelpers::allSubviews<QWidget>(root).first(), stack);
    EXPECT_FALSE(ViewHelpers::allSubviews<QWidget>(root).contains(&root));
    EXPECT_EQ(ViewHelpers::allSubviews<QLabel>(*field), QList<QLabel*>{});
}

TEST(ViewHelpersTest, TintRecoloursTemplatesOnly)
{
    QPixmap shape(8, 8);
    shape.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is read.
        QPainter painter(&shape);
        painter.fillRect(0, 0, 4, 8, QColor(10, 10, 10));
    }
    const QImage tinted = ViewHelpers::tinted(shape, QColor(60, 60, 60)).toImage();
    // The left half was painted opaque and takes the new colour, while the right half keeps its
    // transparency. Passing false marks the pixmap as no template and leaves its colours alone.
    EXPECT_EQ(tinted.pixelColor(1, 1), QColor(60, 60, 60));
    EXPECT_EQ(tinted.pixelColor(6, 1).alpha(), 0);
    const QImage photo = ViewHelpers::tinted(shape, QColor(60, 60, 60), false).toImage();
    EXPECT_EQ(photo.pixelColor(1, 1), QColor(10, 10, 10));
    EXPECT_TRUE(ViewHelpers::tinted(QPixmap(), Qt::red).isNull());
}

TEST(ViewHelpersTest, VersionBuildString)
{
    const QString shortKey = QStringLiteral("CFBundleShortVersionString");
    const QString buildKey = QStringLiteral("CFBundleVersion");
    EXPECT_EQ(ViewHelpers::versionBuildString({{shortKey, QStringLiteral("2.1")}, {buildKey, QStringLiteral("4810")}}),
              QStringLiteral("2.1 (4810)"));
    // A value that is present but not a string is replaced by a default: the number 4810 gives
    // build 0, and below, the number 2.1 gives version 1.0. A missing build key gives no text at
    // all.
    EXPECT_EQ(ViewHelpers::versionBuildString({{shortKey, QStringLiteral("2.1")}, {buildKey, 4810}}),
              QStringLiteral("2.1 (0)"));
    EXPECT_EQ(ViewHelpers::versionBuildString({{shortKey, 2.1}, {buildKey, QStringLiteral("7")}}),
              QStringLiteral("1.0 (7)"));
    EXPECT_EQ(ViewHelpers::versionBuildString({{shortKey, QStringLiteral("2.1")}}), std::nullopt);
    EXPECT_EQ(ViewHelpers::versionBuildString({}), std::nullopt);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
