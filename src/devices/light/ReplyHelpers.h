#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/HttpResponse.h"
#include "foundation/requests/RequestSendable.h"
#include "foundation/requests/TransportError.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// The small steps every request of a light's parts takes on its way back.
struct ReplyHelpers final {
    ReplyHelpers() = delete;

    // Runs a completion the caller may have left empty.
    static void complete(const std::function<void()>& completion)
    {
        if (completion) {
            completion();
        }
    }
    static void complete(const std::function<void(bool success)>& completion, bool success)
    {
        if (completion) {
            completion(success);
        }
    }

    static bool hasStatus(const std::optional<HttpResponse>& response, int status)
    {
        return response && response->statusCode == status;
    }

    // Sends the request on the connection and hands the reply, decoded as T with the limits, to the handler while
    // the context exists. False when the connection did not take the request.
    template <typename T, typename Handler>
    static bool sendDecoding(RequestSendable& connection, const DecodingOptions& limits, QObject& context,
                             const std::shared_ptr<DeviceRequest>& request, Handler handler)
    {
        QPointer<QObject> weak(&context);
        return connection.sendRequestReturningResponse<T>(
            request, limits.ignoreTemperature, limits.deviceMinimumBrightness, limits.deviceMaximumBrightness,
            [weak, handler = std::move(handler)](std::unique_ptr<T> record, const std::optional<HttpResponse>& response,
                                                 const std::optional<TransportError>& error) {
                if (weak) {
                    handler(std::move(record), response, error);
                }
            });
    }

    template <typename T> static std::unique_ptr<T> copyOf(const T* record)
    {
        return record ? record->copy() : nullptr;
    }
};
