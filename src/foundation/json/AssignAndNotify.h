#pragma once

#include <QObject>

#include <utility>

// Stores a record field's new value and emits its change signal, only when the value differs; answers whether it
// did, so a setter can go on to announce the derived properties that follow the field. A NaN differs from
// everything, itself included, so storing one is always announced.
template <typename Object, typename T>
bool assignAndNotify(Object* object, T& field, T value, void (Object::*changed)())
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    emit(object->*changed)();
    return true;
}
