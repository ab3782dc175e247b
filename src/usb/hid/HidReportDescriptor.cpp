/*
 * Walks a HID report descriptor once, item by item, keeping just the state its results depend on.
 * Global items update a set of values that push and pop save and restore, and a local usage waits
 * for the next main item. Main items use both: an input item adds its bits to the total of the
 * current report identifier, and a top-level collection can fix the usage. After the walk the
 * totals become bytes and the largest is kept.
 */
#include "usb/hid/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

enum class ItemType { main = 0, global = 1, local = 2, reserved = 3 };

// Tags of the short items this parser follows.
constexpr quint8 mainInput = 0x8;
constexpr quint8 mainCollection = 0xA;
constexpr quint8 mainEndCollection = 0xC;
constexpr quint8 globalUsagePage = 0x0;
constexpr quint8 globalReportSize = 0x7;
constexpr quint8 globalReportId = 0x8;
constexpr quint8 globalReportCount = 0x9;
constexpr quint8 globalPush = 0xA;
constexpr quint8 globalPop = 0xB;
constexpr quint8 localUsage = 0x0;
constexpr quint8 longItemPrefix = 0xFE;

// 16384 bytes make 131072 bits, where the running total of a report stops growing.
constexpr quint64 maximumReportBits = HidReportDescriptor::maximumReportSize * 8;

struct GlobalState {
    quint32 usagePage = 0;
    quint32 reportSize = 0;
    quint32 reportCount = 0;
    quint32 reportId = 0;
};

struct Usage {
    quint32 value = 0;
    // A four-byte usage names its own usage page in its upper half.
    bool extended = false;
};

quint32 littleEndianValue(QByteArrayView bytes)
{
    quint32 value = 0;
    // Starts at the last byte, the most significant: 34 12 gives 0x12, then 0x1234. No bytes give
    // 0.
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes[i]);
    }
    return value;
}

} // namespace

HidReportDescriptor HidReportDescriptor::parse(QByteArrayView descriptor)
{
    HidReportDescriptor result;
    GlobalState globals;
    std::vector<GlobalState> pushed;
    // A plain flag rather than std::optional: GCC 12 at -O2 reports optional's payload as maybe-uninitialised here.
    Usage lastUsage;
    bool hasUsage = false;
    std::map<quint32, quint64> inputBits;
    int collectionDepth = 0;

    qsizetype position = 0;
    while (position < descriptor.size()) {
        const auto prefix = static_cast<quint8>(descriptor[position]);
        if (prefix == longItemPrefix) {
            // Long items carry nothing the transport needs: skip the data size byte, the tag byte and the data.
            if (position + 1 >= descriptor.size()) {
                break;
            }
            // A size byte of 2 advances by 5; a size that runs past the end of the descriptor ends
            // the loop.
            position += 3 + static_cast<quint8>(descriptor[position + 1]);
            continue;
        }
        // The low two bits code 0, 1, 2 or 4 data bytes. Prefix 0x75 splits into one data byte,
        // type 1 (global) and tag 7 (report size).
        const qsizetype size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (position + 1 + size > descriptor.size()) {
            break;
        }
        const auto type = static_cast<ItemType>((prefix >> 2) & 0x3);
        const quint8 tag = prefix >> 4;
        const quint32 value = littleEndianValue(descriptor.sliced(position + 1, size));
        position += 1 + size;

        if (type == ItemType::global) {
            switch (tag) {
            case globalUsagePage:
                globals.usagePage = value;
                break;
            case globalReportSize:
                globals.reportSize = value;
                break;
            case globalReportId:
                globals.reportId = value;
                break;
            case globalReportCount:
                globals.reportCount = value;
                break;
            case globalPush:
                pushed.push_back(globals);
                break;
            case globalPop:
                // A pop without a matching push leaves the current values as they are.
                if (!pushed.empty()) {
                    globals = pushed.back();
                    pushed.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == ItemType::local) {
            if (tag == localUsage) {
                // A later usage replaces an earlier one, so the last before a collection names it.
                lastUsage = Usage{value, size == 4};
                hasUsage = true;
            }
        } else if (type == ItemType::main) {
            if (tag == mainInput) {
                // Two 32-bit factors cannot overflow 64 bits; the sum is held at the cap.
                quint64& bits = inputBits[globals.reportId];
                // With the total at most 131072, even the largest product, 2^64 - 2^33 + 1, can be
                // added without wrapping.
                bits = std::min(maximumReportBits, bits + quint64{globals.reportSize} * globals.reportCount);
            } else if (tag == mainCollection) {
                // A top-level collection without a usage leaves both fields unset, so a later one
                // can still fill them.
                if (collectionDepth == 0 && !result.m_usagePage && hasUsage) {
                    // The four-byte usage 0x000C0001 gives page 0x0C and usage 0x01 whatever the
                    // global page is.
                    const quint32 page = lastUsage.extended ? lastUsage.value >> 16 : globals.usagePage;
                    result.m_usagePage = static_cast<quint16>(page);
                    result.m_usage = static_cast<quint16>(lastUsage.value & 0xFFFF);
                }
                ++collectionDepth;
            } else if (tag == mainEndCollection) {
                // A surplus end stays at 0; at -1 the next top-level collection would fail the
                // depth test.
                collectionDepth = std::max(0, collectionDepth - 1);
            }
            // Local items apply to the next main item only.
            hasUsage = false;
        }
    }

    for (const auto& [reportId, bits] : inputBits) {
        // 12 bits round up to 2 bytes, or 3 with an identifier. A capped total with an identifier
        // gives 16385, which the next line cuts to 16384.
        const auto bytes = static_cast<qint64>((bits + 7) / 8) + (reportId != 0 ? 1 : 0);
        result.m_maxInputReportSize = std::max(result.m_maxInputReportSize, std::min(bytes, maximumReportSize));
    }
    return result;
}
