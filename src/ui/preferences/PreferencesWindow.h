#pragma once

#include "ui/preferences/PreferencesServices.h"

#include <QWidget>

#include <functional>

class PreferencesViewController;

// The preferences window: the preferences pane in a window of its own that floats above the other windows, so that
// it stays in sight while the user tries a setting out on the lights. The close key (Ctrl+W) closes it, and so does
// Escape unless the application says otherwise. It says when the user closes it; the application then lets it go.
//
// Main thread only.
class PreferencesWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesWindow)

public:
    // The services outlive the window.
    explicit PreferencesWindow(PreferencesServices services, QWidget* parent = nullptr);
    ~PreferencesWindow() override;

    PreferencesViewController* contentViewController() const { return m_content; }

    // Shows the window in front, activated.
    void showWindow();

    // Asked as Escape is pressed in the window: whether it closes the window. Until one is set, it does.
    void setEscapeCloses(std::function<bool()> closes) { m_escapeCloses = std::move(closes); }

signals:
    // The user is closing the window.
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PreferencesViewController* m_content;
    std::function<bool()> m_escapeCloses;
};
