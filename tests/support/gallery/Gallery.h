#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// One control in one state. The factory builds it ready to paint; the gallery lays it out at `size`, or at its
// size hint when the size is empty. A sample that shows the keyboard's focus gives the focus to its control in the
// factory: the gallery renders it as the active window, the focus brought there by Tab.
struct GallerySample {
    QString name;
    std::function<std::unique_ptr<QWidget>()> make;
    QSize size;
    bool keyboardFocus = false;
};

struct GalleryArea {
    QString name;
    QList<GallerySample> (*samples)();
};

// Every area of the interface, in the order of the list in CMakeLists.txt.
const QList<GalleryArea>& galleryAreas();

// Lays the control over the whole of the sample widget that holds it, without margins.
void fillSample(QWidget& sample, QWidget& control);

// Renders one sample into `<folder>/<name>@1x.png` and `<name>@2x.png`; the error text, empty on success.
QString renderSample(const GallerySample& sample, const QString& folder);
