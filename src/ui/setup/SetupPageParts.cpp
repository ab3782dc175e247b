/*
 * Builds the layout, labels, busy bar and help button that the pages share, so a change of margin,
 * font or wrapping here reaches all of them. Apart from the layout, which is installed on the page
 * given, the parts are returned without a parent: the caller must add them to a page's layout,
 * which makes the page their owner.
 */
#include "ui/setup/SetupPageParts.h"

#include "ui/kit/ViewHelpers.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int pageMargin = 24;
constexpr int pageSpacing = 12;
constexpr qreal headlineScale = 1.3;

} // namespace

QVBoxLayout* SetupPageParts::pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    layout->setSpacing(pageSpacing);
    return layout;
}

QLabel* SetupPageParts::headline(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    // Scaled from the label's own font, so the headline follows the system's text size: 10 points
    // become 13.
    font.setPointSizeF(font.pointSizeF() * headlineScale);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // Outside text (a light's or a network's name) shows as it stands, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* SetupPageParts::body(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // Plain for the same reason as the headline: the error message, which may quote a light's name
    // or an SSID, is shown in such a label.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QProgressBar* SetupPageParts::busyIndicator()
{
    QProgressBar* bar = ViewHelpers::busyIndicator(QString());
    bar->setMaximumWidth(240);
    return bar;
}

QPushButton* SetupPageParts::helpButton(const QString& accessibleName)
{
    auto* button = new QPushButton(QStringLiteral("?"));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    // As wide as its preferred height, which makes the button square.
    button->setFixedWidth(button->sizeHint().height());
    // An explicit hide outlasts being added to a page, so the button doesn't appear together with
    // its parent.
    button->hide();
    return button;
}
