#include "ui/kit/ViewHelpers.h"

#include "foundation/logging/Logger.h"
#include "ui/kit/FillLayout.h"
#include "ui/kit/NamedImages.h"
#include "ui/kit/ScaledIconEngine.h"

#include <QEvent>
#include <QMetaType>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>

#include <utility>

namespace {

const QString edgePinName = QStringLiteral("ViewHelpers.edgePin");

// Keeps a child over a container whose layout arranges its other children: the child follows the container's size
// for as long as it stays the container's child, and the pin goes with the child.
class EdgePin final : public QObject {
public:
    EdgePin(QWidget& container, QWidget& child, const QMargins& insets)
        : QObject(&child), m_container(&container), m_child(child), m_insets(insets)
    {
        setObjectName(edgePinName);
        container.installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_container && event->type() == QEvent::Resize) {
            place();
        }
        return false;
    }

private:
    void place()
    {
        if (m_container && m_child.parentWidget() == m_container) {
            m_child.setGeometry(m_container->rect().marginsRemoved(m_insets));
        }
    }

    QPointer<QWidget> m_container;
    QWidget& m_child;
    QMargins m_insets;
};

// How strongly a disabled control's lit plate still shows.
constexpr qreal disabledPlateOpacity = 0.5;

// The lit power symbol on its plate, drawn at whatever size and ratio is asked.
class PlateIconEngine final : public ScaledIconEngine {
public:
    PlateIconEngine(QString imageName, QColor plate) : m_imageName(std::move(imageName)), m_plate(std::move(plate)) {}

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/, qreal scale) override
    {
        const QPixmap lit =
            ViewHelpers::symbolOnPlate(NamedImages::pixmap(m_imageName, size, scale, QColor(Qt::darkGray)), m_plate);
        if (mode != QIcon::Disabled || lit.isNull()) {
            return lit;
        }
        QPixmap faded(lit.size());
        faded.setDevicePixelRatio(lit.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(disabledPlateOpacity);
        painter.drawPixmap(QPointF(0, 0), lit);
        return faded;
    }

    QIconEngine* clone() const override { return new PlateIconEngine(m_imageName, m_plate); }
    QString key() const override { return QStringLiteral("PowerPlateImage"); }

private:
    QString m_imageName;
    QColor m_plate;
};

} // namespace

bool ViewHelpers::fill(QWidget& container, QWidget& child, const QMargins& insets)
{
    if (&child == &container || child.isAncestorOf(&container)) {
        LD_LOG(Error, UserInterface,
               QStringLiteral("%1: fillWithSubview: not calling fillWithSubview to prevent crash")
                   .arg(QStringLiteral("fill(with:insets:)")));
        return false;
    }
    const bool explicitlyHidden = child.isHidden() && child.testAttribute(Qt::WA_WState_ExplicitShowHide);
    // Filling again replaces how the child was placed before.
    // not a window: the child's edge pins, plain objects that only place it
    qDeleteAll(child.findChildren<QObject*>(edgePinName, Qt::FindDirectChildrenOnly));
    if (container.layout() == nullptr) {
        new FillLayout(&container);
    }
    if (auto* layout = qobject_cast<FillLayout*>(container.layout())) {
        layout->removeWidget(&child);
        layout->addWidget(&child, insets);
    } else {
        // The container's own layout knows nothing of the child: it lies over what that layout arranges.
        child.setParent(&container);
        new EdgePin(container, child, insets);
    }
    child.raise();
    if (!explicitlyHidden) {
        child.show();
    }
    return true;
}

QPixmap ViewHelpers::symbolOnPlate(const QPixmap& symbol, const QColor& plate)
{
    if (symbol.isNull()) {
        return symbol;
    }
    constexpr qreal inset = 0.5;
    constexpr qreal cornerRadius = 3;
    QPixmap image(symbol.size());
    image.setDevicePixelRatio(symbol.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), symbol.deviceIndependentSize()).adjusted(inset, inset, -inset, -inset),
                         cornerRadius, cornerRadius);
    painter.fillPath(shape, plate);
    painter.drawPixmap(QPointF(0, 0), symbol);
    return image;
}

QIcon ViewHelpers::powerIcon(const QString& imageName, const std::optional<QColor>& plate, const QWidget* paletteSource)
{
    if (!plate) {
        return NamedImages::icon(imageName, paletteSource);
    }
    if (!NamedImages::contains(imageName)) {
        return {};
    }
    return QIcon(new PlateIconEngine(imageName, *plate));
}

QPixmap ViewHelpers::tinted(const QPixmap& image, const QColor& tint, bool isTemplate)
{
    if (!isTemplate || image.isNull()) {
        return image;
    }
    QPixmap result = image;
    QPainter painter(&result);
    // Source-atop takes the colour from the fill and keeps the image's own coverage, edges and all.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), tint);
    return result;
}

std::optional<QString> ViewHelpers::versionBuildString(const QVariantMap& info)
{
    const auto shortVersion = info.constFind(QStringLiteral("CFBundleShortVersionString"));
    const auto build = info.constFind(QStringLiteral("CFBundleVersion"));
    if (shortVersion == info.constEnd() || build == info.constEnd()) {
        return std::nullopt;
    }
    const auto text = [](const QVariant& value, const QString& otherwise) {
        return value.typeId() == QMetaType::QString ? value.toString() : otherwise;
    };
    return QStringLiteral("%1 (%2)").arg(text(*shortVersion, QStringLiteral("1.0")), text(*build, QStringLiteral("0")));
}

QProgressBar* ViewHelpers::busyIndicator(const QString& accessibleName, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setAccessibleName(accessibleName);
    return bar;
}
