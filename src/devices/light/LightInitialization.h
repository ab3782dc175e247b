#pragma once

#include "foundation/requests/HttpResponse.h"

#include <functional>
#include <optional>

class DocumentExchange;
class LightDevice;

// A light's initialisation and reachable flag. A light starts initialising and unreachable. When it becomes reachable
// it fetches accessory info, settings, light values and (with a battery) battery info in that order, starting the
// whole chain again after a pause when a step failed, a limited number of times; "deviceDidFinishInitialization" is
// posted when the chain ends. Becoming unreachable cancels the outstanding HTTP requests.
//
// Main thread only; it lives as long as its light.
class LightInitialization final {
public:
    // The documents are the light's own, the only way in to its records for writing.
    LightInitialization(LightDevice& light, DocumentExchange& documents);
    LightInitialization(const LightInitialization&) = delete;
    LightInitialization& operator=(const LightInitialization&) = delete;

    // See LightDevice for these.
    bool initializing() const { return m_initializing; }
    bool reachable() const { return m_reachable; }
    void setReachable(bool reachable);
    // A new attempt of the chain; a secure channel that lost its socket opens a new one first.
    void initialize(int retry, std::function<void()> completionHandler);
    // One step of the chain, the next after its poll succeeded (step 0 for a new attempt).
    void runStep(int step, int retry, std::function<void()> completionHandler);
    // After a step: true when a new attempt was scheduled (the caller then stops its attempt).
    bool retry(bool success, int retry, std::function<void()> completionHandler);
    void postDeviceDidFinishInitialization();
    void identify();

private:
    void setInitializing(bool initializing);
    // The reply to identify().
    void requestIdentify(const std::optional<HttpResponse>& response);

    LightDevice& m_light;
    DocumentExchange& m_documents;
    bool m_initializing = true;
    bool m_reachable = false;
};
