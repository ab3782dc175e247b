#pragma once

#include "telemetry/core/IdentityProviding.h"

#include <QMutex>

// Fixed identities that a test sets. The lock makes a read safe against a test changing a value on another thread.
class TestIdentityProvider final : public IdentityProviding {
public:
    TestIdentityProvider() = default;
    Q_DISABLE_COPY_MOVE(TestIdentityProvider)

    QString distinctId() const override;
    QString deviceId() const override;
    std::optional<QString> userId() override;
    bool isIdentified() override;

    void setMockDistinctId(const QString& id);
    void setMockDeviceId(const QString& id);
    void setMockUserId(const std::optional<QString>& id);
    // Back to "test-distinct-id", "test-device-id" and no user.
    void resetMockState();

private:
    mutable QMutex m_mutex;
    QString m_mockDistinctId = QStringLiteral("test-distinct-id");
    QString m_mockDeviceId = QStringLiteral("test-device-id");
    std::optional<QString> m_mockUserId;
};
