#include "ui/kit/ViewHelpers.h"
#include "tests/support/LogCapture.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(ViewHelpersTest, FillPutsTheChildEdgeToEdgeLessTheInsets)
{
    QWidget container;
    container.resize(200, 100);
    QLabel child;
    ASSERT_TRUE(ViewHelpers::fill(container, child, QMargins(1, 2, 3, 4)));
    container.show();
    container.layout()->activate();
    EXPECT_EQ(child.parentWidget(), &container);
    EXPECT_EQ(child.geometry(), QRect(1, 2, 196, 94));
    container.resize(300, 50);
    container.layout()->activate();
    EXPECT_EQ(child.geometry(), QRect(1, 2, 296, 44));
}

TEST(ViewHelpersTest, FillRefusesWhatCannotWorkAndLogsIt)
{
    const LogCapture log;
    QWidget container;
    QWidget inner(&container);
    EXPECT_FALSE(ViewHelpers::fill(inner, container));
    EXPECT_FALSE(ViewHelpers::fill(container, container));
    QWidget gridded;
    new QGridLayout(&gridded);
    QLabel child;
    EXPECT_FALSE(ViewHelpers::fill(gridded, child));
    EXPECT_EQ(child.parentWidget(), nullptr);
    Logger::flush();
    EXPECT_EQ(
        log.count(QStringLiteral("fill(with:insets:): fillWithSubview: not calling fillWithSubview to prevent crash")),
        3);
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
        QPainter painter(&shape);
        painter.fillRect(0, 0, 4, 8, QColor(10, 10, 10));
    }
    const QImage tinted = ViewHelpers::tinted(shape, QColor(60, 60, 60)).toImage();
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
    EXPECT_EQ(ViewHelpers::versionBuildString({{shortKey, QStringLiteral("2.1")}, {buildKey, 4810}}),
              QStringLiteral("2.1 (0)"));
    EXPECT_EQ(ViewHelpers::versionBuildString({{shortKey, 2.1}, {buildKey, QStringLiteral("7")}}),
              QStringLiteral("1.0 (7)"));
    EXPECT_EQ(ViewHelpers::versionBuildString({{shortKey, QStringLiteral("2.1")}}), std::nullopt);
    EXPECT_EQ(ViewHelpers::versionBuildString({}), std::nullopt);
}

} // namespace
