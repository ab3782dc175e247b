// The step text's remembered heights: they follow the text, the width and the font, as the label's own measure does.
// Its focus: given to it as a step shows, and taken by a click that selects, it still selects and lets go as a label.

#include "ui/firmware/StepTextLabel.h"
#include "tests/support/ui/WidgetInput.h"

#include <QFont>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString shortText = QStringLiteral("\"Desk Light\" is restarting.");
const QString longText =
    QStringLiteral("Please do not switch \"Desk Light\" off while the update is in progress. ").repeated(4);

// What a plain wrapped label of the same text and font measures.
int measured(const StepTextLabel& label, int width)
{
    QLabel plain(label.text());
    plain.setWordWrap(true);
    plain.setFont(label.font());
    return plain.heightForWidth(width);
}

TEST(StepTextLabelTest, TheHeightFollowsTheTextTheWidthAndTheFont)
{
    StepTextLabel label;
    label.setText(shortText);
    const int shortHeight = label.heightForWidth(400);
    EXPECT_EQ(shortHeight, measured(label, 400));

    label.setText(longText);
    EXPECT_GT(label.heightForWidth(400), shortHeight) << "the height of the text before";
    EXPECT_EQ(label.heightForWidth(400), measured(label, 400));
    EXPECT_EQ(label.heightForWidth(150), measured(label, 150));
    EXPECT_GT(label.heightForWidth(150), label.heightForWidth(400));

    const int normalFont = label.heightForWidth(400);
    QFont larger = label.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label.setFont(larger);
    EXPECT_GT(label.heightForWidth(400), normalFont) << "the height in the font before";
    EXPECT_EQ(label.heightForWidth(400), measured(label, 400));
}

// More widths than it remembers: each is still measured right.
TEST(StepTextLabelTest, ManyWidthsAreEachMeasured)
{
    StepTextLabel label;
    label.setText(longText);
    for (int width = 100; width <= 600; width += 25) {
        EXPECT_EQ(label.heightForWidth(width), measured(label, width)) << "at " << width;
    }
}

TEST(StepTextLabelTest, TakesTheFocusAndSelectsWithTheMouseAsALabelDoes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new StepTextLabel;
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(shortText);
    auto* button = new QPushButton(QStringLiteral("Close"));
    layout->addWidget(label);
    layout->addWidget(button);
    ASSERT_TRUE(WidgetInput::showActive(window));

    // Given by the sheet as the step shows: the label has the keyboard, with nothing selected.
    label->setFocus();
    EXPECT_TRUE(label->hasFocus());
    EXPECT_FALSE(label->hasSelectedText());
    button->setFocus();

    // Dragged over by hand (the press gives the focus, as the application does for a click): the text is selected,
    // and the selection goes when the focus leaves.
    label->setFocus(Qt::MouseFocusReason);
    const int middle = label->height() / 2;
    WidgetInput::drag(*label, QPoint(2, middle), QPoint(label->width() - 2, middle));
    EXPECT_FALSE(label->selectedText().isEmpty());
    button->setFocus();
    EXPECT_FALSE(label->hasSelectedText());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
