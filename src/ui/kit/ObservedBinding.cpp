/*
 * Keeps one slot per input for its latest transformed value and hands the whole list to the apply
 * function. The constructor fills the slots before the first apply; from then on a change rewrites
 * its own slot and applies the full list again, until stop().
 */
#include "ui/kit/ObservedBinding.h"

#include "platform/PathObserver.h"

#include <QWidget>

#include <algorithm>

ObservedBinding::ObservedBinding(const QList<Input>& inputs, Apply apply, QObject* owner)
    : QObject(owner), m_values(inputs.size()), m_apply(std::move(apply))
{
    if (!m_apply || owner == nullptr) {
        qFatal("ObservedBinding needs an apply function and an owner");
    }
    for (qsizetype index = 0; index < inputs.size(); ++index) {
        // Must come before the observer is made: its first call reads m_transforms[index] while
        // this loop is still running.
        m_transforms.append(inputs[index].transform);
        // Each observer delivers its first value at once; the binding applies only after all have.
        m_observers.append(new PathObserver(
            inputs[index].root, inputs[index].path,
            [this, index](const QVariant& value) { inputChanged(index, value); }, this));
    }
    m_started = true;
    m_apply(m_values);
}

ObservedBinding::~ObservedBinding() = default;

ObservedBinding* ObservedBinding::bindHidden(QWidget* widget, const QList<Input>& inputs)
{
    // With no inputs any_of is false, so the widget is shown.
    return new ObservedBinding(
        inputs,
        [widget](const QVariantList& values) { widget->setHidden(std::any_of(values.begin(), values.end(), isTrue)); },
        widget);
}

ObservedBinding* ObservedBinding::bindEnabled(QWidget* widget, const QList<Input>& inputs)
{
    // With no inputs all_of is true, so the widget is enabled.
    return new ObservedBinding(
        inputs,
        [widget](const QVariantList& values) { widget->setEnabled(std::all_of(values.begin(), values.end(), isTrue)); },
        widget);
}

bool ObservedBinding::isTrue(const QVariant& value)
{
    return value.isValid() && value.toBool();
}

QVariant ObservedBinding::negateBoolean(const QVariant& value)
{
    // An absent value reads false, so its opposite is true: a path that does not resolve hides a
    // widget bound through this.
    return !isTrue(value);
}

QVariant ObservedBinding::isNil(const QVariant& value)
{
    // A property holding no object is a valid variant with a null pointer, which isNull() reports.
    return !value.isValid() || value.isNull();
}

QVariant ObservedBinding::isNotNil(const QVariant& value)
{
    return !isNil(value).toBool();
}

void ObservedBinding::stop()
{
    for (PathObserver* observer : std::as_const(m_observers)) {
        observer->stop();
    }
    // From here inputChanged() would only store a value, not apply it.
    m_started = false;
}

void ObservedBinding::inputChanged(qsizetype index, const QVariant& value)
{
    const Transform& transform = m_transforms[index];
    m_values[index] = transform ? transform(value) : value;
    if (m_started) {
        m_apply(m_values);
    }
}
