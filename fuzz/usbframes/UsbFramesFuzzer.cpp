// Feeds arbitrary input reports to the frame parser and the reassembly, and checks that any text survives being
// cut into frames and read back.

#include "usb/frames/USBCommand.h"
#include "usb/frames/USBMessageAssembler.h"
#include "usb/frames/USBResult.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

// The first byte picks a report size; the rest is split into reports of that size, as a device would deliver them.
void parseReports(QByteArrayView input, USBMessageAssembler& assembler)
{
    const qsizetype reportSize = 1 + static_cast<quint8>(input[0]);
    for (qsizetype offset = 1; offset < input.size(); offset += reportSize) {
        const ParsedUSBResult parsed =
            USBResult::parse(input.sliced(offset, std::min(reportSize, input.size() - offset)));
        if (const auto* result = std::get_if<USBResult>(&parsed)) {
            if (assembler.add(*result) == USBMessageAssembler::Outcome::complete) {
                (void)assembler.type();
                (void)assembler.payload();
                assembler.clear();
            }
        }
    }
}

// The text cut for a report size taken from the first byte must come back whole through parse and reassembly.
void roundTrip(QByteArrayView input)
{
    const qint64 reportSize = static_cast<quint8>(input[0]);
    const QByteArray text = input.sliced(1).toByteArray();
    const auto commands = USBCommand::jsonCommands(text, reportSize);
    if (!commands) {
        return;
    }
    USBMessageAssembler assembler;
    for (const USBCommand& command : *commands) {
        QByteArray report = command.report(reportSize);
        report.append('\0'); // a frame that fills its report exactly needs the padding byte the parser expects
        const ParsedUSBResult parsed = USBResult::parse(report);
        const auto* result = std::get_if<USBResult>(&parsed);
        if (result == nullptr) {
            std::abort();
        }
        const auto outcome = assembler.add(*result);
        if ((outcome == USBMessageAssembler::Outcome::complete) != (command.index() == command.count() - 1)) {
            std::abort();
        }
    }
    if (assembler.payload() != text) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    USBMessageAssembler assembler;
    parseReports(input, assembler);
    roundTrip(input);
    return 0;
}
