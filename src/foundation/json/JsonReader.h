#pragma once

#include "foundation/json/JsonCoding.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

// Reads JSON text into a document it keeps, one text after another. Each text overwrites the previous document in
// place: members, elements and strings that the new text has again keep their storage, and only what it lacks is
// removed. A light answers the same poll with a document of the same shape every few seconds, so reading its replies
// this way allocates next to nothing, where building each document anew allocates for every member and frees it all
// again.
//
// The document read is exactly the one nlohmann's parser builds from the text, whatever the reader held before (the
// last of repeated keys counts), and arrays and objects nested deeper than JsonCoding::maximumNestingDepth are refused
// as they open. After a text that does not read, the document holds some value that must not be used.
class JsonReader final {
public:
    JsonReader();
    ~JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Reads the text into the document; false, with nlohmann's error text, when it is not JSON.
    bool read(const QByteArray& bytes, QString* error = nullptr);

    const Json& document() const { return m_document; }
    Json takeDocument();
    // Frees the document, and the reader's buffers beyond the room a typical reply needs.
    void clear();

private:
    class Builder;

    // An array or object of the text not yet closed. For an array, the index its next element takes; for an object,
    // where the members written in it start in m_written, and whether one of them was there before the text.
    struct Open {
        Json* container = nullptr;
        std::size_t next = 0;
        std::size_t firstWritten = 0;
        bool reusedMember = false;
    };

    void reserveBuffers();

    Json m_document;
    std::vector<Open> m_open;           // outermost first
    std::vector<const Json*> m_written; // the members the text gave each open object so far, repeats included
};
