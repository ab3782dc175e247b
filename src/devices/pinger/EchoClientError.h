#pragma once

#include <QString>

#include <optional>

// Why an echo client could not start or could not send a request.
struct EchoClientError final {
    enum class Domain {
        // The host name could not be resolved; the code is the resolver's EAI_* value, 0 when it gave none.
        hostLookup,
        // A socket call failed; the code is the errno value.
        system,
    };

    Domain domain = Domain::system;
    int code = 0;
    QString localizedDescription;
    std::optional<QString> localizedFailureReason;
};
