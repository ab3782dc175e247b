#pragma once

#include "foundation/config/Preferences.h"
#include "scenes/ai/AISceneColor.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class ArtificialIntelligenceSceneConnector;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The sheet that asks the AI palette service for the colours of a scene: the user describes the scene in a prompt of
// at most 120 characters (as a person counts them: one emoji is one), Search sends it with the most colours the
// scene can use, and the palette and dynamism of the answer end the sheet as accepted, for its presenter to read.
//
// Idle (prompt editable) -> Search -> waiting (showProgress) -> palette -> accepted. A request that fails, or one
// that cannot be sent, ends the waiting with the reason shown in the sheet, which stays open: the user may search
// again or cancel. Cancel, Escape and the close key (Ctrl+W) reject the sheet at any time; an answer that arrives later
// changes nothing the user sees.
// Main thread only.
class ArtificialIntelligencePromptWindowController final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArtificialIntelligencePromptWindowController)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY promptChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY showProgressChanged)

public:
    static constexpr int maximumPromptLength = 120;

    // The connector outlives the sheet; the preferences say whether the staging service is asked.
    ArtificialIntelligencePromptWindowController(ArtificialIntelligenceSceneConnector& connector,
                                                 Preferences preferences, QWidget* parent = nullptr);
    ~ArtificialIntelligencePromptWindowController() override;

    // The most colours to ask for; Search does nothing until it is set.
    std::optional<qint64> maxColors() const { return m_maxColors; }
    void setMaxColors(std::optional<qint64> maxColors) { m_maxColors = maxColors; }

    QString prompt() const;
    void setPrompt(const QString& prompt);
    bool showProgress() const { return m_showProgress; }

    // The answer: the palette (heaviest colour first) and its dynamism; nothing until one arrived.
    const std::optional<QList<AISceneColor>>& colors() const { return m_colors; }
    std::optional<double> dynamism() const { return m_dynamism; }
    // Why the last search gave no palette, as the sheet shows it; nothing while none failed.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    QLineEdit* promptTextField() const { return m_promptTextField; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QLabel* errorLabel() const { return m_errorLabel; }

    // The prompt's first `maximum` characters as a person counts them (grapheme clusters).
    static QString leadingCharacters(const QString& text, int maximum);
    static int characterCount(const QString& text);

    // The Search button: sends the prompt, unless it is empty, the colour limit is not set, or a search is under way.
    void searchAction();
    // The Cancel button.
    void cancelAction();

signals:
    void promptChanged();
    void showProgressChanged();

private:
    // The prompt's field changed: a text beyond the limit is cut to it, with the desktop's beep.
    void controlTextDidChange();
    void setShowProgress(bool showProgress);
    void showError(const std::optional<QString>& message);
    void updateControls();

    ArtificialIntelligenceSceneConnector& m_connector;
    Preferences m_preferences;
    std::optional<qint64> m_maxColors;
    std::optional<QList<AISceneColor>> m_colors;
    std::optional<double> m_dynamism;
    std::optional<QString> m_errorMessage;
    bool m_showProgress = false;
    QLineEdit* m_promptTextField;
    QProgressBar* m_progressIndicator;
    QLabel* m_errorLabel;
    QPushButton* m_cancelButton;
    QPushButton* m_searchButton;
};
