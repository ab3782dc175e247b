// The data half of scenes. "credentials" opens the AI palette service's sealed credentials as each signed request
// will (two PBKDF2 derivations of 10,000 rounds dominate); "parameterConfig" checks one parameter description as a
// script's "getParameters" hands it over; "sceneColours" gives the colours shown for a script scene with a colour and
// a six-colour list.

#include "scenes/ai/AICredentialsFile.h"
#include "scenes/ai/PasswordEncryptedData.h"
#include "scenes/parameters/SceneParameterConfig.h"
#include "scenes/parameters/SceneParameterValues.h"
#include "tests/support/PasswordSealing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 64 characters, 10 digits, 26 small letters, 26 capitals and "01", all of them ASCII, so the
// bytes passed to decrypt and the QString made from them below hold the same characters.
const QByteArray password = QByteArrayLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01");
const QByteArray credentials =
    QByteArrayLiteral(R"({"signingKey":"0123456789abcdef0123456789abcdef","signingKeyStaging":"fedcba9876543210"})");

// Times the opening alone, in memory: the sealing runs once before the loop, so its cost stays out
// of the figure.
void decryptCredentials(benchmark::State& state)
{
    const QByteArray sealed = sealWithPassword(credentials, password);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PasswordEncryptedData::decrypt(sealed, password));
    }
}
BENCHMARK(decryptCredentials)->Unit(benchmark::kMillisecond);

// Times the same opening through a file. The sealed bytes are written once, and every round hands
// over the folder again rather than the bytes.
void readCredentialsFile(benchmark::State& state)
{
    // Removes the folder and the file in it when the function returns, on the early return as
    // well.
    QTemporaryDir folder;
    QFile file(QDir(folder.path()).filePath(AICredentialsFile::fileName()));
    // The checks run in this order and stop at the first failure: write() needs the open file and
    // returns -1 on an error. The permissions leave the file readable and writable by its owner
    // alone.
    if (!file.open(QIODevice::WriteOnly) || file.write(sealWithPassword(credentials, password)) < 0 ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        state.SkipWithError("could not write the credentials file");
        return;
    }
    // QFile buffers what it writes. Closing flushes it, so that the first read finds the whole
    // file and not an empty or partial one.
    file.close();
    const std::optional<QString> text = QString::fromLatin1(password);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AICredentialsFile::read(folder.path(), text));
    }
}
BENCHMARK(readCredentialsFile)->Unit(benchmark::kMillisecond);

void parameterConfig(benchmark::State& state)
{
    // The numbers are doubles, as JavaScript's are. The keys of "values" are strings that cover
    // "min" to "max": 0, 1 and 2, so the default 1.0 stands for "Right".
    const QVariantMap description{
        {QStringLiteral("type"), QStringLiteral("int_enum")},
        {QStringLiteral("name"), QStringLiteral("direction")},
        {QStringLiteral("title"), QStringLiteral("Direction")},
        {QStringLiteral("default"), 1.0},
        {QStringLiteral("min"), 0.0},
        {QStringLiteral("max"), 2.0},
        {QStringLiteral("values"), QVariantMap{{QStringLiteral("0"), QStringLiteral("Left")},
                                               {QStringLiteral("1"), QStringLiteral("Right")},
                                               {QStringLiteral("2"), QStringLiteral("Both")}}},
        {QStringLiteral("unit"), QStringLiteral("ms")}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(SceneParameterConfig::fromConfig(description));
    }
}
BENCHMARK(parameterConfig);

void sceneColours(benchmark::State& state)
{
    using ValueType = SceneParameterConfig::ValueType;
    // "speed" is an Int among the colours, so the lookup also meets a parameter that holds no
    // colour.
    const QList<SceneParameterConfig> configs{
        SceneParameterConfig({.type = ValueType::Color, .name = QStringLiteral("background")}),
        SceneParameterConfig({.type = ValueType::Int, .name = QStringLiteral("speed")}),
        SceneParameterConfig({.type = ValueType::ColorList, .name = QStringLiteral("colors"), .max = 6})};
    // The keys repeat the names in configs, except "scene", which has no config. "colors" holds
    // six entries, exactly its max.
    const QVariantMap parameters{
        {QStringLiteral("scene"), QStringLiteral("comet")},
        {QStringLiteral("background"), QStringLiteral("#101010")},
        {QStringLiteral("speed"), 5},
        {QStringLiteral("colors"),
         QStringList{QStringLiteral("#FF0000"), QStringLiteral("#FF8000"), QStringLiteral("#FFFF00"),
                     QStringLiteral("#00FF00"), QStringLiteral("#0000FF"), QStringLiteral("#8000FF")}}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(SceneParameterValues::colorsFromParameters(parameters, configs, std::nullopt));
    }
}
BENCHMARK(sceneColours);

} // namespace
