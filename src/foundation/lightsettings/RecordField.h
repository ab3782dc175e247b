#pragma once

#include <utility>

// Stores a new value in a record's field and, when it differs from the old one, emits the field's change signal.
// Returns whether it changed, so that a setter can also announce the derived properties that follow the field.
template <typename Record, typename T> bool updateField(Record* record, T& field, T value, void (Record::*changed)())
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    emit(record->*changed)();
    return true;
}
