#include "app/MoveToApplicationsOffer.h"

#include "foundation/logging/Logger.h"
#include "ui/kit/ModalSession.h"
#include "ui/kit/TextContext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr TextContext translated{"MoveToApplicationsOffer"};

// About as wide as the message's own lines: a longer folder is shortened in its middle rather than widening the box
// or breaking over lines.
constexpr int locationWidth = 420;

// A folder in the home folder, as people write it.
QString fromHome(const QString& folder)
{
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == QStringLiteral("/")) {
        return folder;
    }
    if (folder == home) {
        return QStringLiteral("~");
    }
    return folder.startsWith(home + QLatin1Char('/')) ? QStringLiteral("~") + folder.mid(home.size()) : folder;
}

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("%s is missing from the program", qPrintable(path));
    }
    return QString::fromUtf8(file.readAll());
}

// The offer's box. Escape and the close button dismiss it for now, without a button: a message box would count them
// as its "Don't Add", an answer for good.
class OfferBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

// Every box is opened, not executed: open() returns at once, and the answer arrives through the box's signal.
class MessageBoxPresenter final : public MoveToApplicationsOffer::Presenter {
public:
    MessageBoxPresenter() = default;
    Q_DISABLE_COPY_MOVE(MessageBoxPresenter)

    ~MessageBoxPresenter() override
    {
        // A box still open goes with the presenter, without an answer for an offer that is gone.
        for (const QPointer<QMessageBox>& box : std::as_const(m_boxes)) {
            if (box) {
                box->disconnect();
                box->hide();
                ModalSession::deleteLater(box);
            }
        }
    }

    void offer(const MoveToApplicationsOffer::Texts& texts,
               std::function<void(MoveToApplicationsOffer::Answer)> answered) override
    {
        QMessageBox* box = keep(new OfferBox(QMessageBox::Question, QCoreApplication::applicationName(), texts.title));
        // The folder whole on a line of its own: the box would break it at its slashes. The box takes its width from
        // its title, so the line's width is asked for.
        const QFontMetrics metrics = box->fontMetrics();
        const QString location = metrics.elidedText(texts.location, Qt::ElideMiddle, locationWidth);
        box->setInformativeText(QStringLiteral("<p>%1</p><p><nobr>%2</nobr></p>")
                                    .arg(texts.message.toHtmlEscaped(), location.toHtmlEscaped()));
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setMinimumWidth(metrics.horizontalAdvance(location) + metrics.averageCharWidth());
        }
        QPushButton* confirm = box->addButton(texts.confirmButton, QMessageBox::AcceptRole);
        QPushButton* decline = box->addButton(texts.cancelButton, QMessageBox::RejectRole);
        box->setDefaultButton(confirm);
        QObject::connect(box, &QDialog::finished, box, [box, confirm, decline, answered = std::move(answered)] {
            using Answer = MoveToApplicationsOffer::Answer;
            const QAbstractButton* clicked = box->clickedButton();
            answered(clicked == confirm   ? Answer::confirmed
                     : clicked == decline ? Answer::declined
                                          : Answer::dismissed);
        });
        box->open();
    }

    void presentError(const QString& message) override
    {
        QMessageBox* box = keep(new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(), message));
        box->addButton(QMessageBox::Ok);
        box->open();
    }

private:
    QMessageBox* keep(QMessageBox* box)
    {
        m_boxes.removeAll(nullptr);
        // Answered, the box goes the way the program's windows go: the key that answered it may still be held for it.
        QObject::connect(box, &QDialog::finished, box, [this, box] {
            m_boxes.removeAll(box);
            ModalSession::deleteLater(box);
        });
        m_boxes.append(box);
        return box;
    }

    QList<QPointer<QMessageBox>> m_boxes;
};

} // namespace

std::unique_ptr<MoveToApplicationsOffer::Presenter> MoveToApplicationsOffer::messageBoxPresenter()
{
    return std::make_unique<MessageBoxPresenter>();
}

// Outside any namespace, as the resource's initialiser is.
static void initDesktopEntryResources()
{
    // The resources live in this static library: nothing else would keep them in the program.
    Q_INIT_RESOURCE(DesktopEntry);
}

QString MoveToApplicationsOffer::shippedEntry()
{
    initDesktopEntryResources();
    return readResource(QStringLiteral(":/com.trandel.AccessoryLumidock.desktop"));
}

QString MoveToApplicationsOffer::shippedIcon()
{
    initDesktopEntryResources();
    return readResource(QStringLiteral(":/com.trandel.AccessoryLumidock.svg"));
}

MoveToApplicationsOffer::MoveToApplicationsOffer(ApplicationEntry entry, std::unique_ptr<Presenter> presenter,
                                                 Preferences preferences)
    : m_entry(std::move(entry)), m_presenter(std::move(presenter)), m_preferences(preferences)
{
}

MoveToApplicationsOffer::~MoveToApplicationsOffer() = default;

MoveToApplicationsOffer::Texts MoveToApplicationsOffer::texts(const QString& displayName, const QString& folder)
{
    const QString name =
        displayName.isEmpty() ? translated("The App", "add the desktop entry (fallback app name)") : displayName;
    // On this desktop a program is among the applications by its entry in an applications folder: nothing moves.
    return {translated("Add to Applications?", "add the desktop entry (title)"),
            translated("%1 is not among your desktop's applications yet. Add it, so that your desktop's menus and "
                       "launchers list it? Its entry and its icon are written to:",
                       "add the desktop entry (message with the app's name; the folder follows on a line of its own)")
                .arg(name),
            fromHome(folder), translated("Add to Applications", "add the desktop entry (OK button)"),
            translated("Don't Add", "add the desktop entry (cancel button)")};
}

void MoveToApplicationsOffer::run(const QString& displayName)
{
    if (m_entry.isInstalled() || m_preferences.boolValue(DefaultsKey::desktopEntryOfferDeclined)) {
        return;
    }
    m_presenter->offer(texts(displayName, ApplicationEntry::dataFolder()), [this](Answer answer) { answered(answer); });
}

void MoveToApplicationsOffer::answered(Answer answer)
{
    switch (answer) {
    case Answer::dismissed:
        return;
    case Answer::declined:
        m_preferences.setValue(DefaultsKey::desktopEntryOfferDeclined, true);
        return;
    case Answer::confirmed:
        break;
    }
    if (const std::optional<QString> error = m_entry.install()) {
        public_os_log(LogCategory::General, LogLevel::Error,
                      QStringLiteral("%1: error while trying to move application: %2")
                          .arg(QStringLiteral("moveAppToApplicationsFolder()"), *error));
        m_presenter->presentError(*error);
    }
}
