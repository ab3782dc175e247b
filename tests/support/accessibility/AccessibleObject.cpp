/*
 * Turns each question about an accessible object into a D-Bus method call and unpacks the reply
 * into Qt and standard types. Requests go through call(), which waits in an event loop up to
 * callLimit; only startAction() sends its final message without waiting. Property getters add a
 * layer, property(), which asks the Properties interface and unwraps the variant. Replies pass a
 * check before their first argument is touched, so an error or timeout ends as an empty optional,
 * empty list or false. Objects hold just a connection, a bus name and a path, so the methods are
 * const and repeated reads cost new round trips.
 */
#include "tests/support/accessibility/AccessibleObject.h"

#include "tests/support/dbus/EventLoopCall.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <utility>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString valueInterface = QStringLiteral("org.a11y.atspi.Value");
const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString editableTextInterface = QStringLiteral("org.a11y.atspi.EditableText");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Unsigned because the argument's C++ type decides its D-Bus type: GetExtents takes a uint32, and
// a plain int would be sent as int32.
constexpr unsigned screenCoordinates = 0;

// A timeout arrives as an error message, so the type check rejects it along with errors from the
// program. The argument check keeps constFirst() in the callers off an empty list; a method that
// returns nothing by design therefore counts as unanswered here.
bool answered(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// Reads the array that an answer carries, one element at a time; reads nothing when the object did not answer.
template <typename ReadElement> void readArray(const QDBusMessage& reply, ReadElement readElement)
{
    if (!answered(reply)) {
        return;
    }
    // The const matters: QDBusArgument's const overloads of beginArray() and beginStructure()
    // read, the others write. Each readElement call must consume exactly one element, or atEnd()
    // never becomes true or the next read starts in the wrong place.
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        readElement(array);
    }
    array.endArray();
}

// A property read as text or as a number; nothing when the object did not answer.
std::optional<QString> asText(const std::optional<QVariant>& value)
{
    // Only a missing answer gives an empty optional; a value that cannot be converted gives an
    // empty string.
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::optional<double> asNumber(const std::optional<QVariant>& value)
{
    // A value that is not a number comes out as 0.0, not as an empty optional.
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

// An object reference on the bus: a structure of the application's bus name and the object's path.
std::pair<QString, QString> readReference(const QDBusArgument& argument)
{
    QString service;
    QDBusObjectPath path;
    // Reading moves the argument's own cursor, so inside an array the next call continues with the
    // following reference.
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    return {service, path.path()};
}

bool answeredTrue(const QDBusMessage& reply)
{
    return answered(reply) && reply.arguments().constFirst().toBool();
}

} // namespace

AccessibleObject::AccessibleObject(QDBusConnection bus, QString service, QString path)
    : m_bus(std::move(bus)), m_service(std::move(service)), m_path(std::move(path))
{
}

// The connection is not compared: equal names and paths on two different buses count as the same
// object.
bool AccessibleObject::operator==(const AccessibleObject& other) const
{
    return m_service == other.m_service && m_path == other.m_path;
}

QDBusMessage AccessibleObject::call(const QString& interface, const QString& method,
                                    const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, interface, method);
    message.setArguments(arguments);
    // Failure is reported in the returned message, whose type the callers have to check before
    // using its arguments.
    return callWithEventLoop(m_bus, message, AccessibleObject::callLimit);
}

std::optional<QVariant> AccessibleObject::property(const QString& interface, const QString& name) const
{
    const QDBusMessage reply = call(propertiesInterface, QStringLiteral("Get"), {interface, name});
    if (!answered(reply)) {
        return std::nullopt;
    }
    // Get wraps every value in a D-Bus variant, which is removed here. A structured value, such as
    // the reference parent() reads, is still a QDBusArgument inside the QVariant and has to be
    // unpacked by the caller.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

std::optional<unsigned> AccessibleObject::role() const
{
    const QDBusMessage reply = call(accessibleInterface, QStringLiteral("GetRole"));
    return answered(reply) ? std::optional(reply.arguments().constFirst().toUInt()) : std::nullopt;
}

std::optional<QString> AccessibleObject::name() const
{
    return asText(property(accessibleInterface, QStringLiteral("Name")));
}

std::optional<QString> AccessibleObject::description() const
{
    return asText(property(accessibleInterface, QStringLiteral("Description")));
}

// The offset runs on across the words, so bit 0 of the second word lands at 32. With no answer the
// loop never runs and all 64 bits stay clear.
AccessibleObject::States AccessibleObject::states() const
{
    States states;
    // Two words: states 0 to 31, then 32 to 63.
    std::size_t offset = 0;
    readArray(call(accessibleInterface, QStringLiteral("GetState")), [&states, &offset](const QDBusArgument& words) {
        uint word = 0;
        // Read before the bounds check, so that words beyond the bitset are consumed too and the
        // array reaches its end.
        words >> word;
        for (std::size_t bit = 0; bit < 32 && offset < states.size(); ++bit, ++offset) {
            states.set(offset, ((word >> bit) & 1U) != 0);
        }
    });
    return states;
}

bool AccessibleObject::hasState(AccessibleState state) const
{
    // Focused, 12, is bit 12 of the first word. An object that did not answer reports false, the
    // same as a state that is not set. Each call fetches the whole set again, so use states() to
    // test several at one moment.
    return states().test(static_cast<std::size_t>(state));
}

// Leaves the cursor just behind the array, which lets related() read such an array in the middle
// of a structure. The new objects share this one's connection.
QList<AccessibleObject> AccessibleObject::readReferences(const QDBusArgument& references) const
{
    QList<AccessibleObject> objects;
    references.beginArray();
    while (!references.atEnd()) {
        auto [service, path] = readReference(references);
        objects.append(AccessibleObject(m_bus, std::move(service), std::move(path)));
    }
    references.endArray();
    return objects;
}

QList<AccessibleObject> AccessibleObject::children() const
{
    const QDBusMessage reply = call(accessibleInterface, QStringLiteral("GetChildren"));
    if (!answered(reply)) {
        return {};
    }
    return readReferences(reply.arguments().constFirst().value<QDBusArgument>());
}

QList<AccessibleObject> AccessibleObject::related(AccessibleRelation relation) const
{
    QList<AccessibleObject> objects;
    // Each relation is its type and the objects it leads to.
    readArray(call(accessibleInterface, QStringLiteral("GetRelationSet")),
              [this, relation, &objects](const QDBusArgument& relations) {
                  uint type = 0;
                  relations.beginStructure();
                  relations >> type;
                  // The targets are read even for a relation that was not asked for, since the
                  // cursor must pass them before the structure can be closed.
                  QList<AccessibleObject> targets = readReferences(relations);
                  relations.endStructure();
                  if (type == static_cast<uint>(relation)) {
                      objects.append(std::move(targets));
                  }
              });
    return objects;
}

std::optional<AccessibleObject> AccessibleObject::parent() const
{
    const std::optional<QVariant> reference = property(accessibleInterface, QStringLiteral("Parent"));
    if (!reference) {
        return std::nullopt;
    }
    auto [service, path] = readReference(reference->value<QDBusArgument>());
    return AccessibleObject(m_bus, std::move(service), std::move(path));
}

// The order is kept as received, because actionIndex() turns a position in this list into the
// number DoAction expects.
QStringList AccessibleObject::actions() const
{
    QStringList names;
    // Each action is its name, description and key binding.
    readArray(call(actionInterface, QStringLiteral("GetActions")), [&names](const QDBusArgument& actions) {
        QString name;
        QString description;
        QString keyBinding;
        actions.beginStructure();
        actions >> name >> description >> keyBinding;
        actions.endStructure();
        names.append(name);
    });
    return names;
}

// Asks the program for its list each time, so performing an action takes two calls. With duplicate
// names the first one wins. For the actions "Press", "SetFocus", looking up "SetFocus" gives 1,
// and "Toggle" gives nothing.
std::optional<int> AccessibleObject::actionIndex(const QString& action) const
{
    const qsizetype index = actions().indexOf(action);
    return index < 0 ? std::nullopt : std::optional(static_cast<int>(index));
}

bool AccessibleObject::doAction(const QString& action) const
{
    const std::optional<int> index = actionIndex(action);
    return index && answeredTrue(call(actionInterface, QStringLiteral("DoAction"), {*index}));
}

// Looking up the index still waits for an answer; only DoAction itself does not. True means that
// the message was queued for sending, not that the action was carried out.
bool AccessibleObject::startAction(const QString& action) const
{
    const std::optional<int> index = actionIndex(action);
    if (!index) {
        return false;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(m_service, m_path, actionInterface, QStringLiteral("DoAction"));
    message.setArguments({*index});
    return m_bus.send(message);
}

std::optional<double> AccessibleObject::value() const
{
    return asNumber(property(valueInterface, QStringLiteral("CurrentValue")));
}

std::optional<double> AccessibleObject::minimumValue() const
{
    return asNumber(property(valueInterface, QStringLiteral("MinimumValue")));
}

std::optional<double> AccessibleObject::maximumValue() const
{
    return asNumber(property(valueInterface, QStringLiteral("MaximumValue")));
}

bool AccessibleObject::setValue(double value) const
{
    const QDBusMessage reply =
        call(propertiesInterface, QStringLiteral("Set"),
             {valueInterface, QStringLiteral("CurrentValue"), QVariant::fromValue(QDBusVariant(value))});
    // Set returns no arguments, so answered() would take success for failure; the reply's type
    // alone decides. True says the program accepted the call, so read value() to learn what it
    // made of the number.
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::optional<QRect> AccessibleObject::screenExtents() const
{
    const QDBusMessage reply = call(componentInterface, QStringLiteral("GetExtents"), {screenCoordinates});
    if (!answered(reply)) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The four numbers come as one structure, not as four arguments, and are read in the order x,
    // y, width, height.
    const QDBusArgument extents = reply.arguments().constFirst().value<QDBusArgument>();
    extents.beginStructure();
    extents >> x >> y >> width >> height;
    extents.endStructure();
    return QRect(x, y, width, height);
}

bool AccessibleObject::grabFocus() const
{
    return answeredTrue(call(componentInterface, QStringLiteral("GrabFocus")));
}

std::optional<QString> AccessibleObject::text() const
{
    // From the first character to the end.
    const QDBusMessage reply = call(textInterface, QStringLiteral("GetText"), {0, -1});
    // An object with no text yields an empty string, one that did not answer an empty optional.
    return answered(reply) ? std::optional(reply.arguments().constFirst().toString()) : std::nullopt;
}

bool AccessibleObject::setText(const QString& text) const
{
    return answeredTrue(call(editableTextInterface, QStringLiteral("SetTextContents"), {text}));
}

// Makes two calls, and an object that vanishes between them is reported as gone.
QString AccessibleObject::describe() const
{
    const std::optional<unsigned> role = this->role();
    const std::optional<QString> name = this->name();
    if (!role || !name) {
        return QStringLiteral("%1 (gone)").arg(m_path);
    }
    // Both values go in through one arg() call, so a "%1" inside the object's name is left as it
    // is. Role 7 named "Lamp" gives: check box "Lamp".
    return QStringLiteral("%1 \"%2\"").arg(accessibleRoleName(*role), *name);
}
