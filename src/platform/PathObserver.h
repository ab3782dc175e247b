#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Follows a dotted property path such as "currentLightValues.scene.id" from a root object. Every name but the last
// is a Q_PROPERTY holding a QObject*; the last may hold any value. The handler receives the current value at once and
// again whenever a notify signal of a property on the path fires; when an intermediate property's signal fires, the
// rest of the path is attached to the new objects, so records that are replaced whole keep being followed.
//
// A null intermediate or an intermediate that is not a QObject reads as an invalid QVariant until the path resolves
// again. A property the object does not have reads the same way, but it is a fault of the caller's code (a misspelt
// path would otherwise never fire): each time the path meets such an object, it is reported to the fault handler. An
// intermediate destroyed without its holder's notify signal is dropped at once and the path is read again from the
// event loop, once destruction has finished. The observation ends with stop(), when this observer is destroyed (usually
// with its parent, the owner), or when the root dies; no call follows any of them. Main thread only.
class PathObserver final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PathObserver)

public:
    using Handler = std::function<void(const QVariant& value)>;
    // Receives the description of a path that names a property its object does not have.
    using FaultHandler = void (*)(const QString& message);

    PathObserver(QObject* root, const QString& path, Handler handler, QObject* parent = nullptr);
    ~PathObserver() override;

    void stop();

    // Installs the handler of faults for every observer and returns the one before. None restores the default, which
    // writes the description as a critical message: the program logs it as an error, tests fail on it.
    static FaultHandler setFaultHandler(FaultHandler handler);

private:
    struct Link {
        QPointer<QObject> object;
        QMetaObject::Connection notify;
        QMetaObject::Connection destroyed;
    };

    Q_SLOT void propertyChanged();
    void objectDestroyed(qsizetype depth);
    void repair();
    void detachFrom(qsizetype depth);
    void attachFrom(qsizetype depth, QObject* object);
    void reattachBelow(qsizetype depth);
    QVariant currentValue() const;
    void deliver();

    // m_links[i] holds the object at depth i (the root at 0), whose property m_names[i] leads on.
    QList<QByteArray> m_names;
    std::shared_ptr<const Handler> m_handler;
    QList<Link> m_links;
    // The shallowest depth dropped because its object died and not yet attached again.
    std::optional<qsizetype> m_brokenAt;
    bool m_repairQueued = false;
};
