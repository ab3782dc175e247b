/*
 * Builds the overlay with its plate and title label on demand, keeps the label in step with the
 * title, and takes the overlay down. The overlay and label are held by guarded pointers, which
 * become null when the covered view deletes them. The next view() then builds a fresh pair from
 * the stored title.
 */
#include "ui/progress/ProgressOverlayViewController.h"

#include "ui/kit/ViewHelpers.h"
#include "ui/progress/ProgressOverlayBackgroundView.h"
#include "ui/progress/ProgressOverlayToastView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int toastPadding = 16;

} // namespace

ProgressOverlayViewController::ProgressOverlayViewController(QObject* parent) : QObject(parent) {}

ProgressOverlayViewController::~ProgressOverlayViewController()
{
    removeFromCoveredView();
}

void ProgressOverlayViewController::setTitle(const QString& title)
{
    if (m_title == title) {
        return;
    }
    // Stored even while no overlay exists, since view() reads it when it builds one.
    m_title = title;
    if (m_titleLabel) {
        m_titleLabel->setText(title);
    }
    if (m_view) {
        m_view->setAccessibleName(title);
    }
    emit titleChanged();
}

ProgressOverlayBackgroundView* ProgressOverlayViewController::view()
{
    if (m_view) {
        return m_view;
    }
    // It has no parent yet; embedding hands it over to the covered view.
    auto* overlay = new ProgressOverlayBackgroundView();
    overlay->setAccessibleName(m_title);
    auto* toast = new ProgressOverlayToastView(overlay);
    auto* label = new QLabel(m_title, toast);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    auto* toastLayout = new QVBoxLayout(toast);
    // The plate leaves 16 pixels beside the title and 8 above and below it.
    toastLayout->setContentsMargins(toastPadding, toastPadding / 2, toastPadding, toastPadding / 2);
    toastLayout->addWidget(label);
    auto* layout = new QVBoxLayout(overlay);
    // Centring keeps the plate at its preferred size instead of stretching it over the overlay.
    layout->addWidget(toast, 0, Qt::AlignCenter);
    m_view = overlay;
    m_titleLabel = label;
    return overlay;
}

void ProgressOverlayViewController::embed(QWidget* covered)
{
    if (covered != nullptr) {
        ViewHelpers::fill(*covered, *view());
    }
}

void ProgressOverlayViewController::removeFromCoveredView()
{
    // Owned by the covered view once embedded; the controller takes it down (not a window: a child of the view it
    // covers, shown only there).
    delete m_view.data();
}
