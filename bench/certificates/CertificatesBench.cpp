#include "securechannel/certificates/CertificateManager.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

// Issuing one leaf identity: a key generation, a signing request and its check, and the signed certificate. A TLS
// handshake waits for this once per connection, so it should stay well under 10 ms.
static void issueLeafIdentity(benchmark::State& state)
{
    const QTemporaryDir dataFolder;
    CertificateResult<std::unique_ptr<CertificateManager>> manager =
        CertificateManager::create(QStringLiteral("pki_bench"), dataFolder.path());
    if (!manager) {
        state.SkipWithError(qPrintable(manager.error().localizedDescription()));
        return;
    }
    bool server = false;
    for (auto _ : state) {
        CertificateResult<TLSCredentials> credentials = manager.value()->generateCredentials(server);
        benchmark::DoNotOptimize(credentials);
        server = !server;
    }
}
BENCHMARK(issueLeafIdentity)->Unit(benchmark::kMillisecond);
