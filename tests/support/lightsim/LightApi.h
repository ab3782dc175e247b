#pragma once

#include "tests/support/lightsim/FirmwareReceiver.h"
#include "tests/support/lightsim/HttpMessages.h"
#include "tests/support/lightsim/LightState.h"

#include <QSet>

// The device API of a simulated light, free of sockets: it turns one request into the light's answer and keeps the
// light's documents and firmware upload. A later transport (the secure channel, USB frames) feeds it the same way.
//
// Answers: 200 with the new document for a taken GET or PUT; 400 for an upload the light refuses (not JSON, a wrong
// type, a value out of range, a section the model lacks); 403 with the current document on a path the test has
// forbidden; 404 for a path the model does not have or a method the path does not take.
class LightApi final {
public:
    struct Answer final {
        LightHttpResponse response;
        QString rejection;                                    // why the light refused, for the log
        std::optional<FirmwareReceiver::Version> restartWith; // set by a taken execute
    };

    LightApi(const SimulatedProduct& product, const QString& serialNumber);

    Answer handle(const HttpRequest& request);

    // What a GET of the path answers now; none for paths without a document.
    std::optional<QByteArray> documentBody(const QString& path) const;

    void setForbidden(const QString& path, bool forbidden);

    LightState& state() { return m_state; }
    const LightState& state() const { return m_state; }
    const FirmwareReceiver& firmware() const { return m_firmware; }

private:
    using Handler = Answer (LightApi::*)(const HttpRequest&);
    using Update = std::optional<QString> (LightState::*)(const Json&);
    struct Route final {
        const char* method;
        const char* path;
        Handler handler;
    };

    // Applies an upload to the state and answers the path's new document.
    Answer update(const HttpRequest& request, Update apply);

    Answer getDocument(const HttpRequest& request);
    Answer putLights(const HttpRequest& request);
    Answer putSettings(const HttpRequest& request);
    Answer putAccessoryInfo(const HttpRequest& request);
    Answer putPairing(const HttpRequest& request);
    Answer identify(const HttpRequest& request);
    Answer prepareFirmware(const HttpRequest& request);
    Answer receiveFirmware(const HttpRequest& request);
    Answer executeFirmware(const HttpRequest& request);

    bool hasPath(const QString& path) const;

    static const Route routes[];

    LightState m_state;
    FirmwareReceiver m_firmware;
    QSet<QString> m_forbidden;
};
