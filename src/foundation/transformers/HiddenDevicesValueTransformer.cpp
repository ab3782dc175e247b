#include "foundation/transformers/HiddenDevicesValueTransformer.h"

#include <QStringList>

#include <algorithm>

namespace {

// A list of texts, as the user defaults hand back a list of identifiers: a string list, or a list whose entries are
// all texts.
std::optional<qsizetype> textListLength(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().size();
    }
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        const bool allTexts = std::all_of(list.cbegin(), list.cend(),
                                          [](const QVariant& entry) { return entry.typeId() == QMetaType::QString; });
        if (allTexts) {
            return list.size();
        }
    }
    return std::nullopt;
}

} // namespace

QVariant HiddenDevicesValueTransformer::transformedValue(const QVariant& value) const
{
    if (isAbsent(value)) {
        return false;
    }
    const std::optional<qsizetype> length = textListLength(value);
    return length ? *length > 0 : true;
}
