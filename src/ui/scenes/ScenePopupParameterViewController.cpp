/*
 * Fills a combo box with the config's numbered choices and ties each to its number as item data. A
 * user's pick sends that number to updateScene(), and update() goes the other way, finding the
 * item by its number.
 */
#include "ui/scenes/ScenePopupParameterViewController.h"

#include <QComboBox>
#include <QHBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Stricter than a numeric test: 2 gives a number, but 2.0 is a JSON float and gives none.
std::optional<qint64> wholeParameterNumber(const SceneValue& value)
{
    const Json& json = value.value();
    if (json.is_number_integer()) {
        return json.get<qint64>();
    }
    return std::nullopt;
}

} // namespace

ScenePopupParameterViewController::ScenePopupParameterViewController(const SceneParameterConfig& config,
                                                                     const Context& context, QWidget* parent)
    : SceneParameterViewController(config, context, parent), m_popup(new QComboBox)
{
    std::vector<std::pair<qint64, QString>> choices;
    if (config.values()) {
        for (auto entry = config.values()->begin(); entry != config.values()->end(); ++entry) {
            const std::optional<qint64> number = SceneParameterConfig::integerFromAny(entry.key());
            // An entry whose key is no number or whose title is no text is left out of the list.
            if (number && entry.value().typeId() == QMetaType::QString) {
                choices.emplace_back(*number, entry.value().toString());
            }
        }
    }
    // The keys are text, where "10" sorts before "2"; comparing the numbers puts 2 first.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    for (const auto& [number, title] : choices) {
        m_popup->addItem(localizedTitle(title), QVariant::fromValue(number));
    }
    m_popup->setAccessibleName(localizedTitle(config.title()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popup);
    layout->addStretch();
    // Qt emits activated for a user's choice but not for setCurrentIndex(), so update() does not
    // write back to the scene.
    connect(m_popup, &QComboBox::activated, this,
            [this](int index) { updateScene(SceneValue(Json(m_popup->itemData(index).toLongLong()))); });
}

void ScenePopupParameterViewController::update(const std::optional<SceneValue>& value)
{
    const std::optional<SceneValue> shown = value ? value : config().defaultValue();
    const std::optional<qint64> number = shown ? wholeParameterNumber(*shown) : std::nullopt;
    if (number) {
        // findData() gives -1 for a number without an item, which clears the selection. With no
        // whole number at all, the previous selection stays.
        m_popup->setCurrentIndex(m_popup->findData(QVariant::fromValue(*number)));
    }
}
