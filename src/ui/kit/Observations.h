#pragma once

#include "platform/PropertyPath.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

// The observations a control keeps of the objects it shows, usually a light: each follows a property path from its
// root (through PathObserver, so a record that is replaced whole keeps being followed) and calls a member function of
// the receiver once at once and again whenever a value or a record on the path changes. A path naming a property its
// object does not have is reported as a fault (PathObserver::setFaultHandler).
//
// Everything observed ends with stop(), when another set is moved in, or with this object; no call follows. A
// receiver that is a QObject is held weakly: once it is gone its function is no longer called. Observing a null root
// does nothing. Main thread only.
class Observations final {
public:
    Observations();
    ~Observations();
    Observations(Observations&& other) noexcept;
    Observations& operator=(Observations&& other) noexcept;
    Observations(const Observations&) = delete;
    Observations& operator=(const Observations&) = delete;

    template <typename Receiver> using Changed = void (Receiver::*)();

    // The function may be one of a base class of the receiver.
    template <typename Receiver>
    void observe(QObject* root, PropertyPath path, Receiver* receiver, std::type_identity_t<Changed<Receiver>> changed)
    {
        follow(root, path, guarded(receiver, [receiver, changed](const QVariant&) { (receiver->*changed)(); }));
    }

    // The same, with the value at the end of the path (a default value while the path does not resolve).
    template <typename Receiver, typename Value>
    void observe(QObject* root, PropertyPath path, Receiver* receiver, void (Receiver::*changed)(const Value&))
    {
        follow(root, path, guarded(receiver, [receiver, changed](const QVariant& value) {
                   (receiver->*changed)(value.value<Value>());
               }));
    }

    // Each of the paths with the same function, in the order given.
    template <typename Receiver>
    void observe(QObject* root, std::initializer_list<PropertyPath> paths, Receiver* receiver,
                 std::type_identity_t<Changed<Receiver>> changed)
    {
        for (const PropertyPath path : paths) {
            observe(root, path, receiver, changed);
        }
    }

    void stop();

private:
    using Handler = std::function<void(const QVariant& value)>;

    template <typename Receiver, typename Call> static Handler guarded(Receiver* receiver, Call call)
    {
        if constexpr (std::is_base_of_v<QObject, Receiver>) {
            return [weak = QPointer<Receiver>(receiver), call = std::move(call)](const QVariant& value) {
                if (weak) {
                    call(value);
                }
            };
        } else {
            return call;
        }
    }

    void follow(QObject* root, PropertyPath path, Handler handler);

    // The parent of every PathObserver of this set; made with the first observation.
    std::unique_ptr<QObject> m_owner;
};
