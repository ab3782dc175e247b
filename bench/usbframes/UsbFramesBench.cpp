// Frame encoding and decoding throughput, in bytes of request or reply text per second (target: 100 MB/s and
// more). Report sizes: 64 bytes (the lights') and 1024 bytes; texts of 1 KiB and 14 KiB (close to the 254-frame
// limit at 64 bytes).

#include "usb/frames/USBCommand.h"
#include "usb/frames/USBMessageAssembler.h"
#include "usb/frames/USBResult.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray requestText(qsizetype length)
{
    QByteArray text = QByteArrayLiteral("PUT /velbrin/lights ");
    while (text.size() < length) {
        text.append(QByteArrayLiteral("{\"on\":1,\"brightness\":40,\"temperature\":200}"));
    }
    text.truncate(length);
    return text;
}

void encode(benchmark::State& state)
{
    const QByteArray text = requestText(state.range(0));
    const qint64 reportSize = state.range(1);
    for (auto _ : state) {
        const auto commands = USBCommand::jsonCommands(text, reportSize);
        for (const USBCommand& command : *commands) {
            benchmark::DoNotOptimize(command.report(reportSize));
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void decode(benchmark::State& state)
{
    const QByteArray text = requestText(state.range(0));
    const qint64 reportSize = state.range(1);
    const auto commands = USBCommand::jsonCommands(text, reportSize);
    std::vector<QByteArray> reports;
    for (const USBCommand& command : *commands) {
        // One byte more than the frame: a reply report always has padding after its end byte.
        reports.push_back(command.report(reportSize + 1));
    }
    for (auto _ : state) {
        USBMessageAssembler assembler;
        for (const QByteArray& report : reports) {
            assembler.add(std::get<USBResult>(USBResult::parse(report)));
        }
        benchmark::DoNotOptimize(assembler.payload());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(encode)->Args({1024, 64})->Args({14000, 64})->Args({14000, 1024});
BENCHMARK(decode)->Args({1024, 64})->Args({14000, 64})->Args({14000, 1024});
