#pragma once

#include "tests/support/accessibility/AccessibleRole.h"

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <bitset>
#include <chrono>
#include <optional>

class QDBusArgument;
class QDBusMessage;

// One object of an application's accessibility tree as an assistive technology meets it on the AT-SPI bus: the
// application's bus name and the object's path, through which its properties are read and its interfaces used.
// Every call goes over D-Bus now (nothing is cached, so what a test reads is what the program shows at that moment),
// bounded in time, with the caller's event loop running meanwhile: simulated lights of the test keep answering the
// program while the test waits for its replies. An object that is gone answers nothing: an empty optional, an empty
// list or false.
class AccessibleObject final {
public:
    using States = std::bitset<64>;

    // How long a call on the desktop's accessibility bus may take: a program, or the registry the bus starts on
    // demand, on a loaded two-core machine answers within this, or it hangs. (Ten seconds were once too few for
    // the registry's first answer there, and thirty for its answer to an event listener beside two builds.)
    static constexpr std::chrono::milliseconds callLimit{60000};

    AccessibleObject(QDBusConnection bus, QString service, QString path);

    const QString& service() const { return m_service; }
    const QString& path() const { return m_path; }
    bool operator==(const AccessibleObject& other) const;

    std::optional<unsigned> role() const;
    std::optional<QString> name() const;
    std::optional<QString> description() const;
    // Empty when the object is gone.
    States states() const;
    bool hasState(AccessibleState state) const;
    QList<AccessibleObject> children() const;
    std::optional<AccessibleObject> parent() const;
    // The objects it stands in the relation to: for a label, the control it names, through which a screen reader
    // announces the control with the label's text.
    QList<AccessibleObject> related(AccessibleRelation relation) const;

    // The names of its actions ("Press", "Toggle", "SetFocus", "ShowMenu", ...).
    QStringList actions() const;
    // Performs the named action and waits for the program's answer; false when the object has no such action or the
    // program refused or did not answer it.
    bool doAction(const QString& action) const;
    // Asks for the named action without waiting for the answer: the program answers an action only once it returned,
    // and one that asks a modal question returns when the question is answered. False when there is no such action.
    bool startAction(const QString& action) const;

    // The Value interface.
    std::optional<double> value() const;
    std::optional<double> minimumValue() const;
    std::optional<double> maximumValue() const;
    bool setValue(double value) const;

    // The Component interface: where it is on the screen, and taking the keyboard focus.
    std::optional<QRect> screenExtents() const;
    bool grabFocus() const;

    // The Text and EditableText interfaces.
    std::optional<QString> text() const;
    bool setText(const QString& text) const;

    // "check box "Power of Desk Light"" for failure messages; the path of an object that is gone.
    QString describe() const;

private:
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) const;
    std::optional<QVariant> property(const QString& interface, const QString& name) const;
    std::optional<int> actionIndex(const QString& action) const;
    // An array of object references on the bus, as objects of this one's bus.
    QList<AccessibleObject> readReferences(const QDBusArgument& references) const;

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};
