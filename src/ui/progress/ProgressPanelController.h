#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>

// A small window with a busy progress indicator and a message.
class ProgressPanelController final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressPanelController)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)

public:
    explicit ProgressPanelController(QWidget* parent = nullptr);
    ~ProgressPanelController() override;

    const QString& message() const { return m_message; }
    // Stored as given; the label shows it.
    void setMessage(const QString& message);

    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QLabel* messageLabel() const { return m_messageLabel; }

signals:
    void messageChanged();

private:
    QString m_message;
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<QLabel> m_messageLabel;
};
