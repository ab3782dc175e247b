#pragma once

#include "ui/favorites/FavoriteAppearance.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

class QMenu;

// A light row's favourite colour or scene: a push button drawn as its appearance says (colour disc, scene ring or
// empty slot, selection ring, delete badge while hovered), with a context menu of Edit and Delete. A plain click is
// the button's clicked() signal; the edit and delete actions, when set, are called with the button. The hosts set
// the fields after creating the button.
class FavoriteButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoriteButton)
    // What assistive technologies read: selected or not, and what the favourite shows.
    Q_PROPERTY(bool selected READ isSelected)
    Q_PROPERTY(QString accessibleValue READ accessibleValue)

public:
    using Action = std::function<void(FavoriteButton* sender)>;

    explicit FavoriteButton(QWidget* parent = nullptr);
    ~FavoriteButton() override;

    FavoriteAppearance& appearance() { return m_appearance; }
    const FavoriteAppearance& appearance() const { return m_appearance; }
    bool isSelected() const { return m_appearance.isSelected(); }
    QString accessibleValue() const { return m_appearance.accessibleValue(); }

    // The host that decides whether the menu items are enabled: a QObject implementing FavoriteButtonDelegate,
    // held weakly; without one every item is enabled.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }

    void setEditAction(Action action) { m_editAction = std::move(action); }
    void setDeleteAction(Action action);
    bool hasEditAction() const { return static_cast<bool>(m_editAction); }
    bool hasDeleteAction() const { return static_cast<bool>(m_deleteAction); }

    // The Edit/Delete menu, made on first request and kept; none unless both actions are set.
    QMenu* contextMenu();
    // Titles and enabled state of the menu items, refreshed each time the menu opens.
    void menuNeedsUpdate();
    bool validateMenuItem();

    // The accessible press: a plain click.
    Q_INVOKABLE void press() { click(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum MenuTag { editTag = 0, deleteTag = 1 };

    void callAction(const Action& action);

    FavoriteAppearance m_appearance;
    QPointer<QObject> m_delegate;
    Action m_editAction;
    Action m_deleteAction;
    QMenu* m_menu = nullptr;
};
