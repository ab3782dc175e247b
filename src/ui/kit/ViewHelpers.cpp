#include "ui/kit/ViewHelpers.h"

#include "foundation/logging/Logger.h"

#include <QMetaType>
#include <QPainter>
#include <QVBoxLayout>

bool ViewHelpers::fill(QWidget& container, QWidget& child, const QMargins& insets)
{
    auto* layout = qobject_cast<QVBoxLayout*>(container.layout());
    const bool containsItself = &child == &container || child.isAncestorOf(&container);
    if (containsItself || (container.layout() != nullptr && layout == nullptr)) {
        LD_LOG(Error, UserInterface,
               QStringLiteral("%1: fillWithSubview: not calling fillWithSubview to prevent crash")
                   .arg(QStringLiteral("fill(with:insets:)")));
        return false;
    }
    if (layout == nullptr) {
        layout = new QVBoxLayout(&container);
        layout->setSpacing(0);
    }
    layout->setContentsMargins(insets);
    layout->addWidget(&child);
    return true;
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
