#pragma once

#include <QObject>
#include <QPointer>

class AlertPresenter;
class LightDevice;
class QWidget;

// Starts or ends the pairing of a light with its remote control, for the general tab's pairing button: pairing 1
// (start) while no remote is paired, else 0 (end), put to the light's pairing resource. The light's working record
// is marked as pairing, or the remote as gone, only once the light answered 200, so the tab never shows a pairing the
// light did not start; any other answer, or none, leaves the record as it was and tells the user. One request at a
// time. Main thread only.
class RemotePairingAction final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemotePairingAction)

public:
    // The notice of a refused request appears over the asker's window.
    RemotePairingAction(AlertPresenter& alerts, QWidget& asker, QObject* parent = nullptr);
    ~RemotePairingAction() override;

    // Does nothing for a light without remote support or while a request is under way. When no request can be made
    // for the light (it has no address yet), the user is told.
    void pairOrUnpair(LightDevice& light);
    bool isRunning() const { return m_running; }

signals:
    void runningChanged(bool running);

private:
    void finish(const QPointer<LightDevice>& light, bool pairing, bool accepted);
    void setRunning(bool running);

    AlertPresenter& m_alerts;
    QPointer<QWidget> m_asker;
    bool m_running = false;
};
