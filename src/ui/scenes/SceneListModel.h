#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class LightScene;
class SceneArtwork;
class ScenePresentation;

// The scene list of the scene editor: the light's favourite scenes as copies the editor owns, each shown with its
// image and its name (a placeholder while it has none) and marked when it is the scene the light has confirmed. A
// row's name is edited in place; the rename is handed to the owner, who keeps the favourites.
//
// Rows are dragged by their scene's id. A drop goes between rows, never onto one, and is handed to the owner as the
// dragged ids and the row the drop lands above (the row count below the last row); the owner reorders the favourites
// and sets the list again. Main thread only.
class SceneListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneListModel)

public:
    // Whether the row's scene is the one the light has confirmed (bool).
    static constexpr int checkmarkRole = Qt::UserRole + 1;
    static const QString identifierType;

    explicit SceneListModel(SceneArtwork* artwork, QObject* parent = nullptr);
    ~SceneListModel() override;

    // Shows the scenes; false, with the rows kept as they are, when they equal the scenes shown.
    bool setScenes(std::vector<std::unique_ptr<LightScene>> scenes);
    // The scene of the row; null outside the rows.
    LightScene* scene(int row) const;
    // The row of the scene with the id; none when no row has it.
    std::optional<int> row(const QString& identifier) const;

    // The id of the scene the light has confirmed; none marks no row.
    void setConfirmedIdentifier(const std::optional<QString>& identifier);

    // Where a scene at position `from` of `count` ends when it is dropped above `dropRow`: it leaves its place
    // first, so a scene moving down lands one above the drop row; a drop below the last row ends at the last place.
    static int moveTarget(int from, int dropRow, int count);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {identifierType}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // Rows were dropped above the row.
    void scenesDropped(const QStringList& identifiers, int row);
    // The row's scene was given a name in place.
    void sceneRenamed(const QString& identifier, const QString& name);

private:
    struct Row;

    SceneArtwork* m_artwork;
    std::vector<Row> m_rows;
    std::optional<QString> m_confirmedIdentifier;
};
