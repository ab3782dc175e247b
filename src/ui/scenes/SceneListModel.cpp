/*
 * Holds the scenes of the list with a presentation for each, and turns edits and drops into
 * signals instead of changing the favourites itself. The rows are replaced as a whole by
 * setScenes(), which does nothing when the content is equal, so positions and scene pointers stay
 * valid from one reset to the next. Lookups by row go through scene(), which does the bounds check
 * for data(), setData() and mimeData(). A drag carries scene ids as text, and a drop decodes them
 * and emits them without moving a row.
 */
#include "ui/scenes/SceneListModel.h"

#include "foundation/lightvalues/LightScene.h"
#include "ui/presentation/ScenePresentation.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

#include <algorithm>

struct SceneListModel::Row {
    // The scene comes first so that it is destroyed last: members go in reverse order, and the
    // presentation was made from this scene.
    std::unique_ptr<LightScene> scene;
    std::unique_ptr<ScenePresentation> presentation;
};

const QString SceneListModel::identifierType = QStringLiteral("application/x-com.trandel.Lumidock.scene.identifier");

SceneListModel::SceneListModel(SceneArtwork* artwork, QObject* parent) : QAbstractListModel(parent), m_artwork(artwork)
{
}

SceneListModel::~SceneListModel() = default;

bool SceneListModel::setScenes(std::vector<std::unique_ptr<LightScene>> scenes)
{
    // Given both end iterators, std::equal also compares the lengths, so an added, removed or
    // reordered scene counts as a change. Two empty lists are equal and cause no reset.
    const bool unchanged = std::equal(scenes.begin(), scenes.end(), m_rows.begin(), m_rows.end(),
                                      [](const auto& scene, const Row& row) { return scene->isEqual(*row.scene); });
    if (unchanged) {
        return false;
    }
    beginResetModel();
    m_rows.clear();
    for (std::unique_ptr<LightScene>& scene : scenes) {
        auto presentation = std::make_unique<ScenePresentation>(*scene, m_artwork);
        // The position is captured by value in the connection below. That holds because rows are
        // never inserted, moved or removed singly; a change that did so would have to look the row
        // up when the image arrives.
        const int row = static_cast<int>(m_rows.size());
        connect(presentation.get(), &ScenePresentation::sceneImageChanged, this,
                [this, row] { emit dataChanged(index(row), index(row), {Qt::DecorationRole}); });
        m_rows.push_back(Row{std::move(scene), std::move(presentation)});
    }
    endResetModel();
    return true;
}

LightScene* SceneListModel::scene(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].scene.get() : nullptr;
}

std::optional<int> SceneListModel::row(const QString& identifier) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&identifier](const Row& row) { return row.scene->id() == identifier; });
    if (found == m_rows.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - m_rows.begin());
}

void SceneListModel::setConfirmedIdentifier(const std::optional<QString>& identifier)
{
    if (identifier == m_confirmedIdentifier) {
        return;
    }
    m_confirmedIdentifier = identifier;
    if (!m_rows.empty()) {
        // Both the row losing the mark and the row gaining it must repaint, so the whole range is
        // announced.
        emit dataChanged(index(0), index(rowCount() - 1), {checkmarkRole});
    }
}

int SceneListModel::moveTarget(int from, int dropRow, int count)
{
    // With five scenes, dropping row 1 above row 3 gives 2, dropping row 3 above row 1 gives 1,
    // and a drop row of 5 or -1 gives 4.
    if (dropRow < 0 || dropRow >= count) {
        return count - 1;
    }
    return from < dropRow ? dropRow - 1 : dropRow;
}

int SceneListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SceneListModel::data(const QModelIndex& index, int role) const
{
    const LightScene* shown = scene(index.row());
    if (shown == nullptr) {
        return {};
    }
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    // A scene without a name shows the placeholder, greyed as a text field shows one; its name is edited from empty.
    const bool unnamed = row.presentation->nameForTableView().isEmpty();
    switch (role) {
    case Qt::DisplayRole:
        return unnamed ? LightScene::namePlaceholder() : row.presentation->nameForTableView();
    case Qt::EditRole:
        return row.presentation->nameForTableView();
    case Qt::ForegroundRole:
        return unnamed ? QVariant(QGuiApplication::palette().brush(QPalette::PlaceholderText)) : QVariant();
    case Qt::DecorationRole:
        return row.presentation->sceneImage();
    case Qt::AccessibleTextRole:
        return shown->displayName();
    case checkmarkRole:
        // An optional without a value equals no id, not even an empty one, so no row is marked
        // then.
        return m_confirmedIdentifier == shown->id();
    default:
        return {};
    }
}

bool SceneListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || scene(index.row()) == nullptr) {
        return false;
    }
    const QString name = value.toString();
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    // Committing an unchanged name still counts as handled but emits nothing, so closing the
    // editor without a change causes no rename.
    if (name != row.presentation->nameForTableView()) {
        row.presentation->setNameForTableView(name);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole});
        emit sceneRenamed(row.scene->id(), name);
    }
    return true;
}

Qt::ItemFlags SceneListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        // The invalid index stands for the space between and below the rows. Only it accepts
        // drops; the rows lack the flag, which keeps a drop from landing on a scene.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

QMimeData* SceneListModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList identifiers;
    for (const QModelIndex& each : indexes) {
        if (const LightScene* dragged = scene(each.row())) {
            identifiers.append(dragged->id());
        }
    }
    if (identifiers.isEmpty()) {
        // Without data the view starts no drag.
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(identifierType, identifiers.join(QLatin1Char('\n')).toUtf8());
    return data;
}

bool SceneListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                     const QModelIndex& parent) const
{
    // Any action but a move is refused, so the view's default drop action has to be a move as
    // well.
    return !parent.isValid() && action == Qt::MoveAction && data != nullptr && data->hasFormat(identifierType);
}

bool SceneListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent)) {
        return false;
    }
    const QStringList identifiers =
        QString::fromUtf8(data->data(identifierType)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (identifiers.isEmpty()) {
        return false;
    }
    // Qt passes row -1 for a drop on the empty area of the view; it becomes the row count, meaning
    // below the last row. With four scenes, -1 is emitted as 4.
    emit scenesDropped(identifiers, row < 0 ? rowCount() : row);
    return true;
}
