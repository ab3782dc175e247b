#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class PathObserver;
class QWidget;

// One state of a control (hidden, enabled, a text) that follows several observed values at once, such as a button
// hidden while the light is not reachable or while its settings are missing. Each input follows a property path from
// its own root through a PathObserver, so a record that the light replaces whole keeps being followed. The apply
// function runs once at once with every input's current value, then again whenever one of them changes.
//
// The binding is a child of its owner and ends with it, or earlier with stop(); nothing is applied afterwards. A
// root that dies stops its input, whose last value stays in place. Main thread only.
class ObservedBinding final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ObservedBinding)

public:
    using Transform = std::function<QVariant(const QVariant& value)>;

    struct Input {
        QObject* root = nullptr;
        QString path;
        // Applied to the observed value before the binding sees it; none passes it unchanged.
        Transform transform;
    };

    using Apply = std::function<void(const QVariantList& values)>;

    // The values reach apply in the order of the inputs, each through its transform.
    ObservedBinding(const QList<Input>& inputs, Apply apply, QObject* owner);
    ~ObservedBinding() override;

    // Hides the widget while any input reads true; shows it when none does.
    static ObservedBinding* bindHidden(QWidget* widget, const QList<Input>& inputs);
    // Enables the widget while every input reads true.
    static ObservedBinding* bindEnabled(QWidget* widget, const QList<Input>& inputs);

    // How the two bindings above read a value: an absent (invalid) value is false, anything else its toBool().
    static bool isTrue(const QVariant& value);

    // Transforms for the usual inputs: the opposite Boolean, and whether a value is absent or present (a null
    // object counts as absent).
    static QVariant negateBoolean(const QVariant& value);
    static QVariant isNil(const QVariant& value);
    static QVariant isNotNil(const QVariant& value);

    void stop();

private:
    void inputChanged(qsizetype index, const QVariant& value);

    QList<PathObserver*> m_observers;
    QList<Transform> m_transforms;
    QVariantList m_values;
    Apply m_apply;
    bool m_started = false;
};
