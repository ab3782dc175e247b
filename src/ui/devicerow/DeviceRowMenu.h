#pragma once

#include <QObject>
#include <QPointer>

class AlertPresenter;
class LightDevice;
class QAction;
class QMenu;
class QWidget;

// The menu of a light row, opened by a right click, the row's menu button, Shift+F10 or the menu key: Hide (after
// the user confirms it; the preferences reveal hidden lights again), Rename (the row edits the name in place) and
// Identify. Its actions are available only while the row shows a light.
class DeviceRowMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceRowMenu)

public:
    // The menu belongs to the row, which asks the confirmation.
    DeviceRowMenu(AlertPresenter& alerts, QWidget& row);
    ~DeviceRowMenu() override;

    QMenu* menu() const { return m_menu; }
    void setLight(LightDevice* light);

    // Asks whether to hide the light, and hides it when the user agrees.
    void hideLight();
    void identifyLight();

    QAction* hideAction() const { return m_hide; }
    QAction* renameAction() const { return m_rename; }
    QAction* identifyAction() const { return m_identify; }

signals:
    void renameRequested();

private:
    AlertPresenter& m_alerts;
    QPointer<QWidget> m_row;
    QPointer<LightDevice> m_light;
    QMenu* m_menu;
    QAction* m_hide;
    QAction* m_rename;
    QAction* m_identify;
};
