#include "app/MoveToApplicationsOffer.h"
#include "tests/support/gallery/Gallery.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

namespace {

// The question as the program asks it: opened by the program's own presenter, which returns at once, then taken
// from the open windows. The presenter lives as long as the gallery, so that it never closes a box still drawn.
std::unique_ptr<QWidget> addToApplicationsQuestion()
{
    static const std::unique_ptr<MoveToApplicationsOffer::Presenter> presenter =
        MoveToApplicationsOffer::messageBoxPresenter();
    const MoveToApplicationsOffer::Texts texts = MoveToApplicationsOffer::texts(
        QStringLiteral("Lumidock"), QStringLiteral("/home/ada/.local/share/applications"));
    presenter->offer(texts, [](MoveToApplicationsOffer::Answer) {});
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box != nullptr && box->isVisible() && box->text() == texts.title) {
            return std::unique_ptr<QWidget>(box);
        }
    }
    return nullptr;
}

} // namespace

QList<GallerySample> firstStartSamples()
{
    return {{QStringLiteral("add to applications question"), &addToApplicationsQuestion, QSize()}};
}
