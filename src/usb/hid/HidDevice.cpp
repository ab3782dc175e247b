/*
 * Keeps callbacks for input reports and for removal in two maps and calls them in token order when
 * a subclass delivers an event. One mutex covers both maps and the token counter they share.
 */
#include "usb/hid/HidDevice.h"

HidDevice::~HidDevice() = default;

int HidDevice::addInputReportHandler(InputReportHandler handler)
{
    const std::lock_guard lock(m_handlersMutex);
    m_inputReportHandlers.emplace(m_nextToken, std::move(handler));
    return m_nextToken++;
}

int HidDevice::addRemovalHandler(RemovalHandler handler)
{
    const std::lock_guard lock(m_handlersMutex);
    m_removalHandlers.emplace(m_nextToken, std::move(handler));
    return m_nextToken++;
}

void HidDevice::removeHandler(int token)
{
    const std::lock_guard lock(m_handlersMutex);
    // The kinds share one counter, so a token sits in at most one map: erasing from both finds it,
    // and an unknown token changes nothing.
    m_inputReportHandlers.erase(token);
    m_removalHandlers.erase(token);
}

void HidDevice::deliverInputReport(const QByteArray& report)
{
    const std::lock_guard lock(m_handlersMutex);
    for (const auto& [token, handler] : m_inputReportHandlers) {
        handler(report);
    }
}

void HidDevice::deliverRemoval()
{
    const std::lock_guard lock(m_handlersMutex);
    for (const auto& [token, handler] : m_removalHandlers) {
        handler();
    }
}
