/*
 * Keeps a process-wide list of factories, so each distinct function pointer reaches Qt once.
 */
#include "ui/kit/AccessibleFactory.h"

#include <QList>

void AccessibleFactory::install(QAccessible::InterfaceFactory factory)
{
    static QList<QAccessible::InterfaceFactory> installed;
    if (!installed.contains(factory)) {
        installed.append(factory);
        QAccessible::installFactory(factory);
    }
}
