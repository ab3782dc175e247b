/*
 * Provides a progress overlay covering a small row, and a progress panel with a message, each at a
 * fixed size.
 */
#include "tests/support/gallery/Gallery.h"
#include "ui/progress/ProgressOverlayViewController.h"
#include "ui/progress/ProgressPanelController.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A row in miniature under the overlay, which lives as long as the row.
class CoveredRow final : public QWidget {
public:
    CoveredRow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QPushButton(QStringLiteral("Power")));
        m_overlay.setTitle(QStringLiteral("Activating Scene…"));
        m_overlay.embed(this);
    }

private:
    // A member is destroyed before the QWidget base deletes its children, so the overlay is gone
    // by then and cannot be deleted a second time, even if embedding made it a child of the row.
    ProgressOverlayViewController m_overlay;
};

} // namespace

QList<GallerySample> progressSamples()
{
    return {
        {QStringLiteral("overlay over a row"), [] { return std::make_unique<CoveredRow>(); }, QSize(300, 135)},
        {QStringLiteral("progress panel"),
         [] {
             auto panel = std::make_unique<ProgressPanelController>();
             panel->setMessage(QStringLiteral("Updating firmware…"));
             return std::unique_ptr<QWidget>(std::move(panel));
         },
         QSize(260, 90)},
    };
}
