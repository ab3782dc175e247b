#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonReader.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The document of the last reply of one kind, kept so that the next reply of that kind is read into it in place (see
// JsonReader): replies of one kind have one shape, a light's values polled every few seconds above all. It is lent to
// one reader at a time through a Lease; a second lease while the first lasts (a record reader that reads another
// reply of the kind meanwhile) reads into a document of its own, so neither overwrites the other's.
//
// A kept document belongs to one thread. A document read from a long text is freed when its lease ends, so what is
// kept stays the size of a typical reply.
class KeptJsonDocument final {
public:
    KeptJsonDocument() = default;
    KeptJsonDocument(const KeptJsonDocument&) = delete;
    KeptJsonDocument& operator=(const KeptJsonDocument&) = delete;

    // Texts longer than this are read, but their document is not kept for the next lease.
    static constexpr qsizetype keptTextLimit = 64 * 1024;

    class Lease final {
    public:
        explicit Lease(KeptJsonDocument& kept);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // As JsonReader::read. The document must not be referred to once the lease ends.
        bool read(const QByteArray& bytes, QString* error = nullptr);
        const Json& document() const { return m_reader->document(); }

    private:
        KeptJsonDocument* m_kept = nullptr; // null for a lease with a reader of its own
        std::unique_ptr<JsonReader> m_own;
        JsonReader* m_reader = nullptr;
        bool m_readLongText = false;
    };

private:
    JsonReader m_reader;
    bool m_lent = false;
};
