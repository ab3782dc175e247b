#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The parts every page of the set-up window is made of, so the pages read alike.
class SetupPageParts final {
public:
    SetupPageParts() = delete;

    // The page's layout, with the window's margins.
    static QVBoxLayout* pageLayout(QWidget* page);
    // The large line that says what the page is about.
    static QLabel* headline(const QString& text = QString());
    // Wrapped explanatory text.
    static QLabel* body(const QString& text = QString());
    // Moves without telling how far: something goes on.
    static QProgressBar* busyIndicator();
    // A help button ("?") with the page's name for it, hidden until the page knows it can open help.
    static QPushButton* helpButton(const QString& accessibleName);
};
