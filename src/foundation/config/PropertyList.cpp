/*
 * parse() has libplist build a node tree from the bytes, then convert() walks it recursively into
 * Qt values, calling convertDictionary and convertArray for containers, which call it again for
 * their children. An invalid QVariant means "left out" all the way through: containers skip such a
 * child, and parse() returns nothing when the root itself is one. The tree is freed when parse()
 * returns, so the result must hold copies and no pointers into it. readDictionary() adds the file
 * reading and the demand for a dictionary at the root.
 */
#include "foundation/config/PropertyList.h"

#include <QDateTime>
#include <QFile>

#include <plist/plist.h>

#include <limits>
#include <memory>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDateSinceEpoch = 978307200;

// Nested containers deeper than this are not ours: the recursion below stays bounded.
constexpr int maximumDepth = 64;

// Frees a whole tree, so it may own only a root; nodes reached through a parent belong to that
// parent's tree.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<void, PlistDeleter>;

// For the keys and strings libplist allocates for its caller, which must free them.
struct CharDeleter {
    void operator()(char* text) const { std::free(text); }
};
using CharPointer = std::unique_ptr<char, CharDeleter>;

QVariant convert(plist_t node, int depth);

QVariant convertDictionary(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &rawKey, &value);
        // The key is a fresh allocation at every step and is owned at once, so leaving the loop
        // frees it too; the value stays part of the tree.
        const CharPointer key(rawKey);
        if (!key || !value) {
            break;
        }
        const QVariant converted = convert(value, depth + 1);
        // An entry that cannot be converted is dropped alone and its siblings are kept.
        if (converted.isValid()) {
            map.insert(QString::fromUtf8(key.get()), converted);
        }
    }
    std::free(iterator);
    return map;
}

QVariant convertArray(plist_t node, int depth)
{
    QVariantList list;
    const uint32_t size = plist_array_get_size(node);
    for (uint32_t i = 0; i < size; ++i) {
        const QVariant converted = convert(plist_array_get_item(node, i), depth + 1);
        // Skipping closes the gap: if the second of three items is left out, the third ends up at
        // index 1, so positions may differ from those in the file.
        if (converted.isValid()) {
            list.append(converted);
        }
    }
    return list;
}

QVariant convert(plist_t node, int depth)
{
    // The root has depth 0, so nodes down to depth 64 are converted and anything below reads as
    // left out, which keeps the containers above it.
    if (node == nullptr || depth > maximumDepth) {
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return convertDictionary(node, depth);
    case PLIST_ARRAY:
        return convertArray(node, depth);
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        // Negative integers are kept in two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast brings the sign back: a stored 2^64 - 1 becomes -1.
        return static_cast<qint64>(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        const CharPointer text(raw);
        return QString::fromUtf8(text ? text.get() : "");
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // The 64-bit constant makes the sum 64-bit before it is scaled, so it cannot overflow. For
        // 10 seconds and 250000 microseconds the result is 978307210 * 1000 + 250 = 978307210250;
        // fractions of a millisecond are cut off.
        const qint64 milliseconds = (referenceDateSinceEpoch + seconds) * 1000 + microseconds / 1000;
        return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        // This constructor copies the bytes, which the tree owns.
        return QByteArray(data, static_cast<qsizetype>(length));
    }
    case PLIST_KEY:
    case PLIST_UID:
    case PLIST_NONE:
        break;
    }
    return {};
}

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray& bytes)
{
    // libplist takes the length as 32 bits, and a larger size would be cut short by the cast
    // below.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &raw);
    const PlistPointer root(raw);
    if (!root) {
        return std::nullopt;
    }
    QVariant converted = convert(root.get(), 0);
    if (!converted.isValid()) {
        return std::nullopt;
    }
    return converted;
}

std::optional<QVariantMap> PropertyList::readDictionary(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const std::optional<QVariant> root = parse(file.readAll());
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return root->toMap();
}
