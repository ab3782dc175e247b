#pragma once

#include "updates/AppcastItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

// Reads an update feed: an RSS 2.0 document whose channel lists one item per release. Each item gives its build
// version and its display version in elements of a namespace of their own ("version", "shortVersionString"), or as
// attributes of that namespace on its enclosure, and the release page in its link. Other elements are passed over.
//
// The feed comes from the network and is not trusted: it must fit maximumFeedBytes, may not declare a document type
// (so no entity, external or internal, is ever expanded), and every text and the number of items are capped. An item
// without a version is left out; a document that is not well-formed RSS is refused whole.
class AppcastParser final {
public:
    AppcastParser() = delete;

    static constexpr qsizetype maximumFeedBytes = 1024 * 1024;
    static constexpr qsizetype maximumItems = 256;
    static constexpr qsizetype maximumTextLength = 2048;

    // The items in the feed's order, or the reason the feed was refused.
    using Result = std::variant<QList<AppcastItem>, QString>;
    static Result parse(const QByteArray& feed);
};
