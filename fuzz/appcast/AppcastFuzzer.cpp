// Feeds arbitrary bytes to the update feed's reader. A feed comes from the network: whatever it holds must never
// crash, hang or leak, and every item that reads must carry a version (the updater compares every one of them) and
// keep within the caps on texts and items.

#include "updates/AppcastParser.h"
#include "updates/SoftwareVersion.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray feed(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const AppcastParser::Result result = AppcastParser::parse(feed);
    const auto* items = std::get_if<QList<AppcastItem>>(&result);
    if (items == nullptr) {
        return 0;
    }
    if (items->size() > AppcastParser::maximumItems) {
        std::abort();
    }
    for (const AppcastItem& item : *items) {
        if (item.version.isEmpty() || item.displayVersion.isEmpty() ||
            item.version.size() > AppcastParser::maximumTextLength ||
            item.title.size() > AppcastParser::maximumTextLength) {
            std::abort();
        }
        // Every version compares with itself as equal, whatever its text.
        if (SoftwareVersion::compare(item.version, item.version) != 0) {
            std::abort();
        }
    }
    return 0;
}
