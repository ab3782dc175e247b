#include "ui/kit/DialogAlertPresenter.h"

#include "ui/kit/ModalSession.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconFor(AlertPresenter::Style style)
{
    switch (style) {
    case AlertPresenter::Style::Informational:
        return QMessageBox::Information;
    case AlertPresenter::Style::Critical:
        return QMessageBox::Critical;
    case AlertPresenter::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

AlertPresenter::Response DialogAlertPresenter::runAlert(const Alert& alert, QWidget* parent)
{
    const ModalSession session(parent);
    // Gone once the session ends and the keys that answered it are handed back (ModalSession).
    const ModalSession::Owned<QMessageBox> box(new QMessageBox(session.parentWindow()));
    box->setIcon(iconFor(alert.style));
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    box->setTextFormat(Qt::PlainText);
    const QStringList titles = alert.buttonTitles.isEmpty()
                                   ? QStringList{QCoreApplication::translate("AlertPresenter", "OK")}
                                   : alert.buttonTitles;
    QList<QPushButton*> buttons;
    for (qsizetype index = 0; index < titles.size(); ++index) {
        // The roles only place the buttons; the answer is the button's index. The first is the default, the last
        // answers Escape and the window's close button when there are several.
        const bool cancels = index > 0 && index == titles.size() - 1;
        buttons.append(box->addButton(titles[index], cancels ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    box->setDefaultButton(buttons.first());
    box->setEscapeButton(buttons.last());
    if (alert.showsSuppressionButton) {
        box->setCheckBox(
            new QCheckBox(QCoreApplication::translate("AlertPresenter", "Do not show this message again")));
    }
    box->exec();
    const qsizetype clicked = buttons.indexOf(qobject_cast<QPushButton*>(box->clickedButton()));
    Response response;
    response.button = static_cast<int>(clicked < 0 ? titles.size() - 1 : clicked);
    response.suppressed = box->checkBox() != nullptr && box->checkBox()->isChecked();
    return response;
}

int DialogAlertPresenter::runModal(QDialog& dialog)
{
    const ModalSession session(dialog.parentWidget());
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

void DialogAlertPresenter::beginSheet(ModalSession::Owned<QDialog> sheet, std::function<void(int result)> completion)
{
    // The session lasts until the sheet ends: the connection, and with it the session, goes when the sheet finishes
    // or is destroyed. Its parent window deletes a sheet that never finished.
    QDialog* shown = sheet.release();
    auto session = std::make_shared<ModalSession>(shown->parentWidget());
    shown->setWindowModality(Qt::WindowModal);
    QObject::connect(
        shown, &QDialog::finished, shown,
        [shown, completion = std::move(completion), session = std::move(session)](int result) {
            if (completion) {
                completion(result);
            }
            ModalSession::deleteLater(shown);
        },
        Qt::SingleShotConnection);
    shown->open();
}
