#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// One of the program's named images at a fixed size, drawn sharp at the pixel ratio of whatever it is painted on
// (a screen, or a picture of the window at twice the size), a template image's symbol in the palette's text colour.
// Without a name, or with one the program has no image of, it takes its place and shows nothing.
class SetupImage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupImage)

public:
    explicit SetupImage(QSize size, QWidget* parent = nullptr);
    ~SetupImage() override;

    const QString& imageName() const { return m_name; }
    void setImage(const QString& name);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize m_size;
    QString m_name;
};
