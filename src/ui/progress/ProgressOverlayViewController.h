#pragma once

#include "ui/progress/ProgressOverlayBackgroundView.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

// Covers a view (a light row) while a long operation runs on the light: a layer that swallows the mouse with a
// dark plate that shows the title. The user sets the title, embeds view() over the covered view and removes it
// again with removeFromCoveredView() (or by deleting the controller).
class ProgressOverlayViewController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressOverlayViewController)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)

public:
    explicit ProgressOverlayViewController(QObject* parent = nullptr);
    ~ProgressOverlayViewController() override;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    // The overlay, made on first use; owned by the controller until embedded, then by the covered view.
    ProgressOverlayBackgroundView* view();
    // Lays the overlay over the whole of the covered view, following its size, on top of its children.
    void embed(QWidget* covered);
    // Takes the overlay down; the next embed() makes a new one.
    void removeFromCoveredView();

signals:
    void titleChanged();

private:
    QString m_title;
    QPointer<ProgressOverlayBackgroundView> m_view;
    QPointer<QLabel> m_titleLabel;
};
