/*
 * Turns a list of parameter configs into grid rows, with an editor chosen by the config's type and
 * filled from the scene's stored values. reloadParameters drives the work: it empties the grid,
 * builds and adds the rows, then settles title widths and colour ranges, which depend on the whole
 * set of rows. The controllers are released to the grid, and m_controllers holds QPointers to
 * them, so an entry reads as null once its controller is destroyed. The uploading flag survives a
 * reload, so editors built during an upload start disabled.
 */
#include "ui/scenes/SceneConfigUIController.h"

#include "foundation/lightvalues/LightScene.h"
#include "ui/sceneparameters/SceneParametersGridRow.h"
#include "ui/sceneparameters/SceneParametersGridView.h"
#include "ui/scenes/HintParameterViewController.h"
#include "ui/scenes/SceneColorListParameterViewController.h"
#include "ui/scenes/SceneColorParameterViewController.h"
#include "ui/scenes/SceneParameterTitleViewController.h"
#include "ui/scenes/ScenePopupParameterViewController.h"
#include "ui/scenes/SceneSliderParameterViewController.h"
#include "ui/scenes/StringParameterViewController.h"

#include <QLabel>

#include <algorithm>
#include <optional>

namespace {

// Consecutive rows of one colour type, as the grid draws them on one background.
class ColourGroups {
public:
    explicit ColourGroups(QList<SceneParametersGridView::RowRange>& groups) : m_groups(groups) {}

    // Rows must arrive in ascending order without gaps, because a run grows by moving its end
    // alone. Color, Color, Int, Color on rows 0 to 3 append {0, 2} when the Int arrives, while {3,
    // 4} stays open until close().
    void add(SceneParameterConfig::ValueType type, qsizetype row)
    {
        if (m_open && m_type == type) {
            ++m_open->end;
            return;
        }
        close();
        if (type == SceneParameterConfig::ValueType::Color || type == SceneParameterConfig::ValueType::ColorList) {
            m_type = type;
            m_open = SceneParametersGridView::RowRange{row, row + 1};
        }
    }

    void close()
    {
        if (m_open) {
            m_groups.append(*m_open);
            m_open.reset();
        }
    }

private:
    QList<SceneParametersGridView::RowRange>& m_groups;
    std::optional<SceneParametersGridView::RowRange> m_open;
    // Has a meaning only while m_open is set; add() tests m_open first, so the initial value is
    // never compared.
    SceneParameterConfig::ValueType m_type = SceneParameterConfig::ValueType::Int;
};

} // namespace

SceneConfigUIController::SceneConfigUIController(SceneParametersGridView& grid, QObject* parent)
    : QObject(parent), m_grid(grid)
{
}

SceneConfigUIController::~SceneConfigUIController() = default;

std::unique_ptr<SceneParameterViewController>
SceneConfigUIController::makeParameterViewController(const SceneParameterConfig& config,
                                                     const SceneParameterViewController::Context& context)
{
    using ValueType = SceneParameterConfig::ValueType;
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a type added later.
    switch (config.type()) {
    case ValueType::Int:
        return std::make_unique<SceneSliderParameterViewController>(config, context);
    case ValueType::Color:
        return std::make_unique<SceneColorParameterViewController>(config, context);
    case ValueType::ColorList:
        return std::make_unique<SceneColorListParameterViewController>(config, context);
    case ValueType::IntEnum:
        return std::make_unique<ScenePopupParameterViewController>(config, context);
    case ValueType::Hint:
        return std::make_unique<HintParameterViewController>(config, context);
    case ValueType::String:
        return std::make_unique<StringParameterViewController>(config, context);
    case ValueType::IntList:
        return nullptr;
    }
    return nullptr;
}

void SceneConfigUIController::reloadParameters(const SceneParameterViewController::Context& context,
                                               const std::vector<SceneParameterConfig>& configs)
{
    m_grid.removeAllRows();
    m_controllers.clear();
    QList<SceneParametersGridView::RowRange> groups;
    ColourGroups grouping(groups);
    // Counts the rows really added, while position also counts the skipped configs. With a hidden
    // config first and a colour second, the colour has position 1 but row 0, and the groups need
    // the row.
    qsizetype rows = 0;
    const LightScene* scene = context.scene;
    for (size_t position = 0; position < configs.size(); ++position) {
        const SceneParameterConfig& config = configs[position];
        // Integer lists must be skipped here: makeParameterViewController returns null for them,
        // and the editor is dereferenced below without a check.
        if (config.hidden() || config.type() == SceneParameterConfig::ValueType::IntList) {
            continue;
        }
        std::unique_ptr<SceneParameterViewController> editor = makeParameterViewController(config, context);
        // Stays empty without a scene, without stored parameters or when this name is not among
        // them; the editor is still updated with that empty value.
        std::optional<SceneValue> value;
        if (scene != nullptr && scene->sceneParameters()) {
            const auto stored = scene->sceneParameters()->find(config.name());
            if (stored != scene->sceneParameters()->end()) {
                value = stored->second;
            }
        }
        // Taken before the editor is released into the row, because the unique_ptr is null
        // afterwards and the calls below still need the editor.
        SceneParameterViewController& shown = *editor;
        SceneParametersGridRow* row = nullptr;
        m_controllers.append(&shown);
        if (shown.showsTitle()) {
            auto title = std::make_unique<SceneParameterTitleViewController>(config, context);
            m_controllers.append(title.get());
            row = m_grid.addRow({title.release(), editor.release()});
        } else {
            row = m_grid.addRow({editor.release(), nullptr});
            row->mergeCells(0, 2);
        }
        row->setHeight(shown.preferredRowHeight());
        row->setTopPadding(position == 0 ? 8 : 0);
        row->setBottomPadding(position + 1 == configs.size() ? 8 : 0);
        shown.setDisabled(m_uploadingScene);
        shown.update(value);
        grouping.add(config.type(), rows++);
    }
    // A colour run that reaches the last row has no following row to end it, so it is appended
    // here, before the groups go to the grid.
    grouping.close();
    updateTitleWidths();
    m_grid.setGroupedRows(groups);
}

void SceneConfigUIController::updateTitleWidths()
{
    // Two passes are needed, as the widest title is known only after the last one is measured:
    // hints of 40, 72 and 55 pixels set all three labels to 72. The cast yields null for editors
    // and destroyed controllers, which are passed over.
    int widest = 0;
    QList<QLabel*> labels;
    for (const QPointer<SceneParameterViewController>& controller : m_controllers) {
        if (auto* title = qobject_cast<SceneParameterTitleViewController*>(controller.data())) {
            labels.append(title->titleLabel());
            widest = std::max(widest, title->titleLabel()->sizeHint().width());
        }
    }
    for (QLabel* label : labels) {
        label->setFixedWidth(widest);
    }
}

void SceneConfigUIController::setUploadingScene(bool uploading)
{
    // Kept as well as applied, because reloadParameters reads it for editors that do not exist
    // yet.
    m_uploadingScene = uploading;
    for (const QPointer<SceneParameterViewController>& controller : m_controllers) {
        if (controller) {
            controller->setDisabled(uploading);
        }
    }
}
