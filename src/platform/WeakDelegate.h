#pragma once

#include <QObject>
#include <QPointer>

// The delegate of an object that asks it, held the way the object holds it: weakly when the delegate is a QObject,
// so that one that has gone is asked nothing; a delegate of another kind must outlive the holder or be cleared.
template <typename Delegate> class WeakDelegate final {
public:
    Delegate* get() const
    {
        if (m_isObject && m_object.isNull()) {
            return nullptr;
        }
        return m_delegate;
    }

    void set(Delegate* delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject*>(delegate);
        m_isObject = !m_object.isNull();
    }

private:
    Delegate* m_delegate = nullptr;
    // Set when the delegate is a QObject, to notice that it is gone.
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
