/*
 * Runs one palette request from the prompt field to the end of the dialog. Text changes pass
 * through controlTextDidChange, which enforces the limit, before the controls and promptChanged
 * follow. The button and the Return key both lead to searchAction, which enters the waiting state,
 * hands the connector a callback and returns. That callback ends the waiting, stores the answer,
 * then either shows the error or accepts the dialog. The field, the button and the busy indicator
 * take their state from m_showProgress and the prompt through updateControls.
 */
#include "ui/scenes/ArtificialIntelligencePromptWindowController.h"

#include "foundation/logging/Logger.h"
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"
#include "ui/kit/ViewHelpers.h"
#include "ui/kit/WindowKeys.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// What the user reads of a failed request: the service's own explanation, or the network's.
QString userDescription(const AISceneRequestError& error)
{
    if (const auto* own = std::get_if<ArtificialIntelligenceConnectorError>(&error)) {
        return own->localizedDescription();
    }
    // std::get throws when the variant holds another type, so an error type added to the variant
    // needs its own branch above.
    return std::get<TransportError>(error).description;
}

} // namespace

ArtificialIntelligencePromptWindowController::ArtificialIntelligencePromptWindowController(
    ArtificialIntelligenceSceneConnector& connector, Preferences preferences, QWidget* parent)
    : QDialog(parent), m_connector(connector), m_preferences(preferences), m_promptTextField(new QLineEdit(this)),
      m_progressIndicator(ViewHelpers::busyIndicator(tr("Asking the AI", "AI prompt progress"), this)),
      m_errorLabel(new QLabel(this)), m_cancelButton(new QPushButton(tr("Cancel"), this)),
      m_searchButton(new QPushButton(tr("Search"), this))
{
    setWindowTitle(tr("Scene from a Description", "AI prompt sheet title"));
    auto* explanation =
        new QLabel(tr("Describe the scene, and the AI suggests its colours:", "AI prompt sheet explanation"), this);
    explanation->setWordWrap(true);
    explanation->setBuddy(m_promptTextField);
    m_promptTextField->setPlaceholderText(tr("A calm sea at dusk", "AI prompt placeholder"));
    m_promptTextField->setAccessibleName(tr("Scene description", "AI prompt field"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancelButton, QDialogButtonBox::RejectRole);
    buttons->addButton(m_searchButton, QDialogButtonBox::ActionRole);
    m_searchButton->setDefault(true);
    m_searchButton->setAutoDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_promptTextField);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(m_errorLabel);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    WindowKeys::closeOnStandardKeys(*this);

    // The cut comes first, so the controls and the listeners of promptChanged see a text within
    // the limit. For a text that is too long this handler runs nested inside itself, and
    // promptChanged goes out twice.
    connect(m_promptTextField, &QLineEdit::textChanged, this, [this] {
        controlTextDidChange();
        updateControls();
        emit promptChanged();
    });
    // Return also reaches the dialog's default button. Once a request waits, that button is
    // disabled and searchAction turns a second call away.
    connect(m_promptTextField, &QLineEdit::returnPressed, this,
            &ArtificialIntelligencePromptWindowController::searchAction);
    connect(m_searchButton, &QPushButton::clicked, this, &ArtificialIntelligencePromptWindowController::searchAction);
    connect(m_cancelButton, &QPushButton::clicked, this, &ArtificialIntelligencePromptWindowController::cancelAction);
    // Both are called directly because setShowProgress(false) would return early here:
    // m_showProgress is already false.
    showError(std::nullopt);
    updateControls();
}

ArtificialIntelligencePromptWindowController::~ArtificialIntelligencePromptWindowController() = default;

QString ArtificialIntelligencePromptWindowController::prompt() const
{
    return m_promptTextField->text();
}

void ArtificialIntelligencePromptWindowController::setPrompt(const QString& prompt)
{
    m_promptTextField->setText(prompt);
}

// The finder's position counts UTF-16 units, not characters: for "a😀b" and a maximum of 2, two
// steps end at position 3, and left(3) keeps "a😀". A text that runs out of boundaries first is
// returned whole.
QString ArtificialIntelligencePromptWindowController::leadingCharacters(const QString& text, int maximum)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int counted = 0;
    while (counted < maximum && finder.toNextBoundary() != -1) {
        ++counted;
    }
    return counted < maximum ? text : text.left(finder.position());
}

int ArtificialIntelligencePromptWindowController::characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int counted = 0;
    while (finder.toNextBoundary() != -1) {
        ++counted;
    }
    return counted;
}

// With 121 characters the text is cut to 120; the nested call then returns at the length check, so
// the beep sounds once.
void ArtificialIntelligencePromptWindowController::controlTextDidChange()
{
    const QString text = m_promptTextField->text();
    if (characterCount(text) <= maximumPromptLength) {
        return;
    }
    // Setting the cut text calls back here once more, with a text within the limit.
    m_promptTextField->setText(leadingCharacters(text, maximumPromptLength));
    QApplication::beep();
}

void ArtificialIntelligencePromptWindowController::searchAction()
{
    const QString text = prompt();
    // Return does not depend on the button being enabled, so the conditions are checked again
    // here.
    if (text.isEmpty() || !m_maxColors || m_showProgress) {
        return;
    }
    showError(std::nullopt);
    // The waiting starts before the request is sent, so that a callback run before the call
    // returns would still find a waiting state to end.
    setShowProgress(true);
    const bool staging = m_preferences.boolValue(DefaultsKey::useStagingAIConnectorURL);
    // The sheet may be destroyed before the answer comes; the callback then finds a null pointer
    // and touches nothing.
    const QPointer<ArtificialIntelligencePromptWindowController> self(this);
    const bool sent = m_connector.sendAISceneRequest(
        staging, text, *m_maxColors,
        [self](std::optional<QList<AISceneColor>> colors, std::optional<double> dynamism,
               std::optional<AISceneRequestError> error) {
            if (!self) {
                return;
            }
            // A failed answer also replaces the palette and dynamism of an earlier one.
            self->setShowProgress(false);
            self->m_colors = std::move(colors);
            self->m_dynamism = dynamism;
            if (error) {
                LD_LOG(Error, General, QStringLiteral("got error from AI API: %1").arg(describe(*error)));
                self->showError(userDescription(*error));
                return;
            }
            // A cancelled sheet can still exist, hidden. Accepting it then would report a second
            // end, this time as accepted.
            if (self->isVisible()) {
                self->accept();
            }
        });
    if (!sent) {
        setShowProgress(false);
        showError(tr("The AI service is not set up on this computer.", "AI prompt error"));
    }
}

void ArtificialIntelligencePromptWindowController::cancelAction()
{
    // The request itself is not called off; its callback copes with a sheet that is hidden or
    // gone.
    reject();
}

// showProgressChanged goes out only on a real change, and after the controls show the new state.
void ArtificialIntelligencePromptWindowController::setShowProgress(bool showProgress)
{
    if (m_showProgress == showProgress) {
        return;
    }
    m_showProgress = showProgress;
    updateControls();
    emit showProgressChanged();
}

void ArtificialIntelligencePromptWindowController::showError(const std::optional<QString>& message)
{
    m_errorMessage = message;
    m_errorLabel->setText(message.value_or(QString()));
    m_errorLabel->setVisible(message.has_value());
}

void ArtificialIntelligencePromptWindowController::updateControls()
{
    m_progressIndicator->setVisible(m_showProgress);
    m_promptTextField->setReadOnly(m_showProgress);
    m_searchButton->setEnabled(!m_showProgress && !prompt().isEmpty());
}
