#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>

#include <memory>
#include <vector>

// A layout in which every item covers the whole widget, less insets of its own: children placed by it lie on top of
// each other, the latest on top, like views pinned to their superview's edges. Its size hint is the largest of its
// items' (with their insets), so a window sized from its content still fits what was filled in.
class FillLayout final : public QLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FillLayout)

public:
    explicit FillLayout(QWidget* parent = nullptr);
    ~FillLayout() override;

    // Adds the widget with its own insets.
    void addWidget(QWidget* widget, const QMargins& insets);
    // The insets of a widget the layout holds; none for any other.
    QMargins insets(const QWidget* widget) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;

private:
    struct Entry {
        std::unique_ptr<QLayoutItem> item;
        QMargins insets;
    };
    template <typename Size> QSize largest(Size size) const;

    std::vector<Entry> m_entries;
};
