#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class QBoxLayout;
class QLabel;

// One step of the firmware update sheet: its text, a progress bar where the step waits or counts, and, on a step
// the user may leave, a button that closes the sheet. The texts hold a light's name: they are shown as plain text.
class FirmwareUpdateDetailViewController : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirmwareUpdateDetailViewController)

public:
    enum class Indicator {
        none,
        // Moves without telling how far the step got.
        busy,
        // Shows the share of a count; its owner sets the range.
        determinate,
    };

    // An empty close title: the step has no close button.
    FirmwareUpdateDetailViewController(Indicator indicator, const QString& closeTitle, QWidget* parent = nullptr);
    ~FirmwareUpdateDetailViewController() override;

    QLabel* textLabel() const { return m_textLabel; }
    // Null on a step without one.
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QPushButton* closeButton() const { return m_closeButton; }

signals:
    // The close button was pressed.
    void closeSheet();

protected:
    // The row of buttons at the bottom right, for a step's own buttons beside the close button.
    QBoxLayout* buttonRow() const { return m_buttonRow; }

private:
    QLabel* m_textLabel;
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<QPushButton> m_closeButton;
    QBoxLayout* m_buttonRow;
};
