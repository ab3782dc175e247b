#pragma once

#include <QHash>
#include <QString>

class LightDevice;

// Names the user gave lights whose objects are gone: the manager lets go of a light's object as its service goes
// and makes a new one when the light is found again. A name confirmed meanwhile (in the light's settings window, open
// or since closed) waits here, by the light's serial number, and goes to the light's next listed object as a rename,
// uploaded as any other. One name per light, the last one given; it is forgotten once given.
//
// Main thread only; the manager holds it.
class ReturningLightNames final {
public:
    // Keeps the name for the light of the serial number, in place of any earlier one.
    void keep(const QString& serialNumber, const QString& name) { m_names.insert(serialNumber, name); }
    // Gives the light the name kept for its serial number, if any, and forgets it.
    void giveTo(LightDevice& light);

    // Renames the light as the user named it: an empty name gives the light back its own name.
    static void rename(LightDevice& light, const QString& name);

private:
    QHash<QString, QString> m_names;
};
