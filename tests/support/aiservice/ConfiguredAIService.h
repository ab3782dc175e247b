#pragma once

#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"
#include "tests/support/aiservice/FakeAISceneService.h"
#include "tests/support/aiservice/TestAICredentials.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

// The AI palette service as a configured program sees it: a production and a staging service on 127.0.0.1, each
// checking signatures under its own key, and the sealed credentials holding both keys in a data folder of its own,
// opened with the password the program's configuration gives.
class ConfiguredAIService final {
public:
    static constexpr const char* password = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01";
    static constexpr const char* productionKey = "production signing key";
    static constexpr const char* stagingKey = "staging signing key";

    ConfiguredAIService()
    {
        if (!m_data.isValid() || !sealCredentials(m_data.path())) {
            qFatal("the AI service's credentials cannot be written");
        }
    }
    ConfiguredAIService(const ConfiguredAIService&) = delete;
    ConfiguredAIService& operator=(const ConfiguredAIService&) = delete;

    QString dataFolder() const { return m_data.path(); }

    // Writes the credentials of both services, sealed with the password, into another data folder (such as that of
    // a program the test starts); false when they cannot be written.
    static bool sealCredentials(const QString& dataFolder)
    {
        const QByteArray credentials = QByteArrayLiteral(R"({"signingKey":")") + productionKey +
                                       QByteArrayLiteral(R"(","signingKeyStaging":")") + stagingKey +
                                       QByteArrayLiteral(R"("})");
        return writeTestAICredentials(dataFolder, credentials, password);
    }

    // A client of both services whose time-outs run on the clock.
    std::unique_ptr<ArtificialIntelligenceSceneConnector> makeConnector(Clock& clock) const
    {
        return std::make_unique<ArtificialIntelligenceSceneConnector>(
            ArtificialIntelligenceSceneConnector::Endpoints{production.url(), staging.url()}, m_data.path(),
            QString::fromLatin1(password), clock);
    }

    FakeAISceneService production{productionKey};
    FakeAISceneService staging{stagingKey};

private:
    QTemporaryDir m_data;
};
