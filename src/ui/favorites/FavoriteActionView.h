#pragma once

#include "ui/favorites/FavoriteAppearance.h"

#include <QWidget>

#include <functional>

// One favourite of a collection (the favourite colours of the colour selection, a scene's colour steps, a colour
// list parameter): drawn as its appearance says, or as an add button while it has an add action, highlighted while
// pressed. A single click calls one of three actions: the delete action on the delete badge, else the add action
// when set, else its own action. reset() prepares the view for other content.
class FavoriteActionView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoriteActionView)
    Q_PROPERTY(bool selected READ isSelected)
    Q_PROPERTY(QString accessibleValue READ accessibleValue)

public:
    using Action = std::function<void(FavoriteActionView* sender)>;
    // No index in the host's list.
    static constexpr qsizetype notFound = -1;

    explicit FavoriteActionView(QWidget* parent = nullptr);
    ~FavoriteActionView() override;

    // Starts with the empty slot shown.
    FavoriteAppearance& appearance() { return m_appearance; }
    const FavoriteAppearance& appearance() const { return m_appearance; }
    bool isSelected() const { return m_appearance.isSelected(); }
    QString accessibleValue() const { return m_appearance.accessibleValue(); }

    qsizetype colorIndex() const { return m_colorIndex; }
    void setColorIndex(qsizetype index) { m_colorIndex = index; }
    void setAction(Action action) { m_action = std::move(action); }
    void setDeleteAction(Action action);
    void setAddAction(Action action);
    bool hasAction() const { return static_cast<bool>(m_action); }
    bool hasDeleteAction() const { return static_cast<bool>(m_deleteAction); }
    bool hasAddAction() const { return static_cast<bool>(m_addAction); }
    bool isHighlighted() const { return m_isHighlighted; }
    void setHighlighted(bool highlighted);

    // Clears the content, index, actions and flags; the selection stays for the host to set.
    void reset();

    // The accessible press and the keyboard's: the action a click in the middle would call.
    Q_INVOKABLE void press();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const Action& actionAt(const QPointF& position) const;
    void send(const Action& action);

    FavoriteAppearance m_appearance;
    qsizetype m_colorIndex = notFound;
    Action m_action;
    Action m_deleteAction;
    Action m_addAction;
    bool m_isHighlighted = false;
    int m_clickCount = 0;
};
