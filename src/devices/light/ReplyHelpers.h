#pragma once

#include "foundation/requests/HttpResponse.h"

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

    template <typename T> static std::unique_ptr<T> copyOf(const T* record)
    {
        return record ? record->copy() : nullptr;
    }
};
