#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class LightDevice;

// The observations a settings control keeps of one light: each property path with its handler, which runs once at
// once and again whenever a value or a record on the path changes (PathObserver re-attaches to replaced records).
// Observing another light, or none, ends the current observations first; so does destroying this object.
class LightObservations final {
public:
    using Handler = std::function<void()>;
    using Paths = QList<std::pair<QString, Handler>>;

    LightObservations();
    ~LightObservations();
    LightObservations(const LightObservations&) = delete;
    LightObservations& operator=(const LightObservations&) = delete;

    // Follows each path of the light; a null light only ends the current observations.
    void observe(LightDevice* light, const Paths& paths);
    void stop() { m_owner.reset(); }

private:
    std::unique_ptr<QObject> m_owner;
};
