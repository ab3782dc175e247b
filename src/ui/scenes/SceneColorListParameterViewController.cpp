#include "ui/scenes/SceneColorListParameterViewController.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "scenes/parameters/SceneParameterValues.h"
#include "ui/scenes/SceneColorPopover.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

SceneColorListParameterViewController::SceneColorListParameterViewController(const SceneParameterConfig& config,
                                                                             const Context& context, QWidget* parent)
    : SceneParameterViewController(config, context, parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    const qint64 slotCount =
        std::clamp<qint64>(config.max().value_or(0), 0, SceneParameterConfig::maxColorListElements);
    for (qint64 index = 0; index < slotCount; ++index) {
        auto* slot = new QToolButton;
        slot->setFixedSize(slotSize, slotSize);
        slot->setIconSize(QSize(slotSize - 4, slotSize - 4));
        slot->setAutoRaise(true);
        slot->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* remove = new QAction(tr("Delete Color"), slot);
        slot->addAction(remove);
        connect(remove, &QAction::triggered, this, [this, index] { deleteColor(index); });
        connect(slot, &QToolButton::clicked, this, [this, index] {
            if (index < colorTexts().size()) {
                showColorPopover(index);
            } else {
                addColor();
            }
        });
        m_layout->addWidget(slot);
        m_slots.append(slot);
    }
    m_layout->addStretch();
    if (LightScene* edited = scene()) {
        connect(edited, &LightScene::sceneParametersChanged, this,
                &SceneColorListParameterViewController::refreshColorItems);
    }
    refreshColorItems();
}

int SceneColorListParameterViewController::slotSpacing(int width, qint64 slotCount)
{
    if (slotCount <= 1) {
        return 0;
    }
    const double free = width - slotSize * static_cast<double>(slotCount) - 2.0 * sideMargin;
    return std::max(0, static_cast<int>(std::floor(free / static_cast<double>(slotCount - 1))));
}

QStringList SceneColorListParameterViewController::colorTexts() const
{
    LightScene* edited = scene();
    return edited != nullptr
               ? SceneParameterValues::parameterValue<QStringList>(*edited, config()).value_or(QStringList())
               : QStringList();
}

qint64 SceneColorListParameterViewController::minimumColors() const
{
    return config().min().value_or(1);
}

void SceneColorListParameterViewController::refreshColorItems()
{
    const QStringList texts = colorTexts();
    const qsizetype count = texts.size();
    for (qsizetype index = 0; index < m_slots.size(); ++index) {
        QToolButton* slot = m_slots[index];
        const std::optional<QColor> colour = index < count ? ColourHelpers::fromHexString(texts[index]) : std::nullopt;
        slot->setIcon(SceneColorPopover::swatch(colour));
        slot->setText(index == count ? QStringLiteral("+") : QString());
        slot->setToolButtonStyle(index == count ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        slot->setAccessibleName(index == count ? tr("Add Color") : tr("Color %1").arg(index + 1));
        slot->setEnabled(index <= count);
        slot->actions().first()->setEnabled(index < count && minimumColors() < count);
    }
}

void SceneColorListParameterViewController::resizeEvent(QResizeEvent* event)
{
    SceneParameterViewController::resizeEvent(event);
    m_layout->setSpacing(slotSpacing(width(), m_slots.size()));
}

void SceneColorListParameterViewController::addColor()
{
    LightScene* edited = scene();
    QStringList texts = colorTexts();
    if (edited == nullptr || texts.size() >= m_slots.size()) {
        return;
    }
    const QList<SceneElement*> steps = edited->scene();
    const std::optional<QColor> last = steps.isEmpty() ? std::nullopt : steps.last()->color(true);
    texts.append(ColourHelpers::hexString(last.value_or(QColor(0, 0, 255))));
    updateScene(SceneValue(QVariant(texts)));
    showColorPopover(texts.size() - 1);
}

void SceneColorListParameterViewController::deleteColor(qsizetype index)
{
    QStringList texts = colorTexts();
    if (index < 0 || index >= texts.size() || texts.size() <= minimumColors()) {
        return;
    }
    texts.removeAt(index);
    updateScene(SceneValue(QVariant(texts)));
}

void SceneColorListParameterViewController::showColorPopover(qsizetype index)
{
    if (device() == nullptr || context().services == nullptr || index >= m_slots.size()) {
        return;
    }
    auto* popover = new SceneColorPopover(*context().services, *device(), index, config(), window());
    popover->showBelow(*m_slots[index]);
}
