/*
 * Forwards each update to Qt first, then to the one optional listener, kept in a function-local
 * static; setListener returns the previous one for restoring.
 */
#include "ui/kit/AccessibleEvents.h"

#include <QAccessible>

#include <utility>

namespace {

AccessibleEvents::Listener& listener()
{
    static AccessibleEvents::Listener installed;
    return installed;
}

} // namespace

void AccessibleEvents::update(QAccessibleEvent& event)
{
    QAccessible::updateAccessibility(&event);
    if (listener()) {
        listener()(event);
    }
}

AccessibleEvents::Listener AccessibleEvents::setListener(Listener listener)
{
    return std::exchange(::listener(), std::move(listener));
}
