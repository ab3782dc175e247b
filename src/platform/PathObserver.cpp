/*
 * Keeps a chain of links, one per object reached along the path, each connected to its property's
 * notify signal, where there is one, and to the object's destruction. A notify signal cuts the
 * chain below its sender, attaches the objects now found there and delivers the value at the end.
 * A destroyed object below the root cuts the chain at once, and a queued repair rebuilds it. While
 * the chain is shorter than the path, the delivered value is invalid.
 */
#include "platform/PathObserver.h"

#include "platform/MainThread.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include <algorithm>
#include <utility>

namespace {

QVariant readProperty(const QObject* object, const QByteArray& name)
{
    return object->property(name.constData());
}

QObject* childObject(const QObject* object, const QByteArray& name)
{
    return object == nullptr ? nullptr : qvariant_cast<QObject*>(readProperty(object, name));
}

// Dynamic properties count as present, but they have no notify signal, so changing one does not by
// itself cause a delivery.
bool hasProperty(const QObject* object, const QByteArray& name)
{
    return object->metaObject()->indexOfProperty(name.constData()) >= 0 ||
           object->dynamicPropertyNames().contains(name);
}

void writeCritical(const QString& message)
{
    qCritical("%s", qUtf8Printable(message));
}

PathObserver::FaultHandler faultHandler = &writeCritical;

QMetaMethod notifySignal(const QObject* object, const QByteArray& name)
{
    const QMetaObject* type = object->metaObject();
    const int index = type->indexOfProperty(name.constData());
    return index < 0 ? QMetaMethod() : type->property(index).notifySignal();
}

} // namespace

PathObserver::PathObserver(QObject* root, const QString& path, Handler handler, QObject* parent)
    : QObject(parent), m_names(path.toUtf8().split('.')), m_handler(std::make_shared<const Handler>(std::move(handler)))
{
    MainThread::assertMainThread("PathObserver");
    // A path such as "a..b" splits into "a", an empty name and "b", and is refused here like a
    // null handler.
    if (m_names.contains(QByteArray()) || !*m_handler) {
        qFatal("PathObserver needs a handler and a path of property names, got \"%s\"", qUtf8Printable(path));
    }
    attachFrom(0, root);
    deliver();
}

PathObserver::~PathObserver() = default;

void PathObserver::stop()
{
    detachFrom(0);
    // Without a handler, a repair still queued returns before it attaches or delivers.
    m_handler.reset();
}

PathObserver::FaultHandler PathObserver::setFaultHandler(FaultHandler handler)
{
    MainThread::assertMainThread("PathObserver");
    return std::exchange(faultHandler, handler != nullptr ? handler : &writeCritical);
}

void PathObserver::propertyChanged()
{
    // The signal is connected per property, so the sender tells how deep the change happened.
    QObject* changed = sender();
    // An object that occurs twice on the path matches at its shallower depth; everything below is
    // then read again, which covers the deeper place too.
    const auto link = std::find_if(m_links.begin(), m_links.end(),
                                   [changed](const Link& candidate) { return candidate.object == changed; });
    if (link == m_links.end()) {
        return;
    }
    reattachBelow(std::distance(m_links.begin(), link));
    deliver();
}

void PathObserver::objectDestroyed(qsizetype depth)
{
    if (depth == 0) {
        stop();
        return;
    }
    // The holder may be half destroyed itself (a record deleting its members), so its properties are read only once
    // control is back in the event loop.
    detachFrom(depth);
    // If the object at depth 2 dies and then the one at depth 1, before the repair runs, this
    // keeps 1, and the repair reads on from the root at depth 0.
    m_brokenAt = std::min(depth, m_brokenAt.value_or(depth));
    if (!m_repairQueued) {
        m_repairQueued = true;
        QMetaObject::invokeMethod(this, &PathObserver::repair, Qt::QueuedConnection);
    }
}

void PathObserver::repair()
{
    m_repairQueued = false;
    if (!m_brokenAt || !m_handler) {
        return;
    }
    // Depth 0 ends the observation instead of being recorded, so the index here is at least 0 and
    // its link is still attached.
    reattachBelow(*m_brokenAt - 1);
    deliver();
}

void PathObserver::detachFrom(qsizetype depth)
{
    while (m_links.size() > depth) {
        disconnect(m_links.last().notify);
        disconnect(m_links.last().destroyed);
        m_links.removeLast();
    }
}

void PathObserver::attachFrom(qsizetype depth, QObject* object)
{
    // The notify signal is known only at run time, so it is connected by metamethod;
    // propertyChanged must remain a slot with exactly this signature for the lookup to find it.
    static const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("propertyChanged()"));
    for (; object != nullptr && depth < m_names.size(); ++depth) {
        const QByteArray& name = m_names.at(depth);
        if (!hasProperty(object, name)) {
            faultHandler(QStringLiteral("The observed path \"%1\" names \"%2\", which %3 does not have")
                             .arg(QString::fromUtf8(m_names.join('.')), QString::fromUtf8(name),
                                  QString::fromLatin1(object->metaObject()->className())));
        }
        Link link{object, {}, {}};
        link.destroyed = connect(object, &QObject::destroyed, this, [this, depth] { objectDestroyed(depth); });
        if (const QMetaMethod signal = notifySignal(object, name); signal.isValid()) {
            link.notify = connect(object, signal, this, slot);
        }
        m_links.append(link);
        if (depth + 1 < m_names.size()) {
            object = childObject(object, name);
        }
    }
}

void PathObserver::reattachBelow(qsizetype depth)
{
    detachFrom(depth + 1);
    // Reading again from above the break also replaces the broken part, so a repair still queued
    // finds nothing left to do.
    if (m_brokenAt && *m_brokenAt > depth) {
        m_brokenAt.reset();
    }
    if (depth + 1 < m_names.size()) {
        attachFrom(depth + 1, childObject(m_links.at(depth).object, m_names.at(depth)));
    }
}

QVariant PathObserver::currentValue() const
{
    // Fewer links than names means that an intermediate object was null or has been dropped.
    if (m_links.size() != m_names.size() || m_links.last().object == nullptr) {
        return {};
    }
    return readProperty(m_links.last().object, m_names.last());
}

void PathObserver::deliver()
{
    if (!m_handler) {
        return;
    }
    // Held here so that a handler which stops or deletes this observer does not destroy itself while it runs.
    const std::shared_ptr<const Handler> handler = m_handler;
    (*handler)(currentValue());
}
