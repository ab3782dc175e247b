#include "ui/progress/ProgressOverlayViewController.h"

#include "ui/progress/ProgressOverlayBackgroundView.h"
#include "ui/progress/ProgressOverlayToastView.h"

#include <QEvent>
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
    toastLayout->setContentsMargins(toastPadding, toastPadding / 2, toastPadding, toastPadding / 2);
    toastLayout->addWidget(label);
    auto* layout = new QVBoxLayout(overlay);
    layout->addWidget(toast, 0, Qt::AlignCenter);
    m_view = overlay;
    m_titleLabel = label;
    return overlay;
}

void ProgressOverlayViewController::embed(QWidget* covered)
{
    ProgressOverlayBackgroundView* overlay = view();
    if (m_covered) {
        m_covered->removeEventFilter(this);
    }
    m_covered = covered;
    overlay->setParent(covered);
    overlay->setGeometry(covered->rect());
    covered->installEventFilter(this);
    overlay->raise();
    overlay->show();
}

bool ProgressOverlayViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The covered view's own layout knows nothing of the overlay: it follows the view's size itself.
    if (watched == m_covered && event->type() == QEvent::Resize && m_view) {
        m_view->setGeometry(m_covered->rect());
    }
    return QObject::eventFilter(watched, event);
}

void ProgressOverlayViewController::removeFromCoveredView()
{
    if (m_covered) {
        m_covered->removeEventFilter(this);
    }
    // Owned by the covered view once embedded; the controller takes it down.
    delete m_view.data();
}
