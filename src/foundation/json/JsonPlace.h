#pragma once

#include <QString>

#include <cstddef>

// Where a value sits in a document, for the error texts of the record readers: "battery.energySaving",
// "remoteControl.favourites[1]". A place refers to the place it lies in and is spelled out only when an error needs
// the text, so a record that reads well costs no text at all. A place must not outlive the place it lies in; record
// readers keep theirs for the length of one read.
class JsonPlace final {
public:
    // The top level of a document.
    JsonPlace() = default;
    // A place given as text ("bt-info.remoteControl"); empty for the top level.
    JsonPlace(QString text); // NOLINT(google-explicit-constructor)
    // The member under key, or the element at index, of the value at parent.
    JsonPlace(const JsonPlace& parent, const char* key);
    JsonPlace(const JsonPlace& parent, const QString& key);
    JsonPlace(const JsonPlace& parent, std::size_t index);

    QString text() const;

private:
    const JsonPlace* m_parent = nullptr;
    QString m_text;              // the whole text without a parent, else a key from the document
    const char* m_key = nullptr; // a key of the records' own, ASCII
    std::size_t m_index = 0;
    bool m_isIndex = false;
};
