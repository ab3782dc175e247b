#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ArtificialIntelligencePromptWindowController;
class QToolButton;
class QWidget;
class SceneListViewController;

// The AI entry of a light's scene list: a button above the parameter editors of the selected script scene, offered
// only while the scene's script turns palettes into parameters and the AI palette service can be asked (it has an
// address, and its credentials are in place). The button opens the prompt sheet window-modally over the settings
// window, asking for as many colours as the script's first colour parameter takes (6 when it has none). The palette
// the sheet ends with becomes the parameters of the scene it was asked for, once they pass the checks of a pasted
// scene: stored in the light's favourites and, while the light plays that scene, handed to the light as its working
// scene, which a light that plays script scenes holds back until Activate like any other edit. A palette that fails
// those checks leaves the scene as it was, and an alert says why, as for a refused paste.
// A failed request is shown in the sheet, which stays open for another try, so only palettes reach the list.
// Main thread only.
class SceneAIPrompt final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneAIPrompt)

public:
    // The top distance of the parameter editors, below the button and without it.
    static constexpr int parametersTopWithButton = 36;
    static constexpr int parametersTopWithoutButton = 8;

    explicit SceneAIPrompt(SceneListViewController& list);
    ~SceneAIPrompt() override;

    // The row that holds the button, to be placed above the parameter editors; it fills the space between the two
    // top distances and is hidden while the prompt is not offered.
    QWidget* makeButtonRow();
    QToolButton* button() const { return m_button; }

    // Whether the prompt is offered for the selected scene.
    bool selectedSceneSupportsAI() const { return m_selectedSceneSupportsAI; }
    // The open sheet, kept from the button until its end.
    ArtificialIntelligencePromptWindowController* aiController() const;

    // Offers the prompt, or not, for the scene now selected.
    void update();
    // While the light uploads, its scene is not to change.
    void setUploadingScene(bool uploading);
    // The button's action.
    void showAIControllerAction();

signals:
    // The selected scene took a palette: its editors are to be built again.
    void sceneParametersReplaced();

private:
    bool serviceConfigured() const;
    void sheetDidEnd(int result);
    void windowControllerDidGetResult(const ArtificialIntelligencePromptWindowController& sheet);

    SceneListViewController& m_list;
    QToolButton* m_button;
    QPointer<QWidget> m_buttonRow;
    QPointer<ArtificialIntelligencePromptWindowController> m_aiController;
    // The scene the open sheet's palette is for.
    QString m_askedSceneIdentifier;
    bool m_selectedSceneSupportsAI = false;
};
