#pragma once

#include <QAccessible>
#include <QObject>

class QString;

// The factories that make the accessibility interfaces of the drawn controls. Qt consults them before its own, the
// latest installed first.
class AccessibleFactory final {
public:
    AccessibleFactory() = delete;

    // Installs the factory the first time it is asked for; again it would only be consulted in vain. Main thread only.
    static void install(QAccessible::InterfaceFactory factory);

    // The factory that makes an Accessible for every Control, and nothing for any other object.
    template <typename Control, typename Accessible>
    static QAccessibleInterface* of(const QString& /*className*/, QObject* object)
    {
        auto* control = qobject_cast<Control*>(object);
        return control != nullptr ? new Accessible(control) : nullptr;
    }
};
