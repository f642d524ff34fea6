#pragma once

// The panel's battle in the Battle tab's 438 x 144 box, three ways:
// `SceneView` shows a live scene drawn by our compositor, `SceneStill` one
// still picture of a fresh scene, and `SceneHostView` is the box they draw
// into. The host keeps the last picture on an image node and hands the scene
// graph a new texture only when the picture changed; the live view draws a
// new picture only when the scene's tree was edited or its animations reach
// their next change, so a scene at rest costs nothing.

#include "app/StageFeed.h"
#include "layers/Render.h"
#include "layers/Timeline.h"
#include "raster/Image.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

#include <functional>
#include <memory>
#include <optional>

namespace kestrovan {

class ArtLibrary;
class PanelRoot;

class SceneHostView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double boxWidth = StageFeed::panelWidth;
    static constexpr double boxHeight = StageFeed::panelHeight;

    explicit SceneHostView(QQuickItem* parent = nullptr);

    // The picture shown, scaled over the box; none shows black.
    void show(raster::ImageRef picture);
    const raster::ImageRef& picture() const { return picture_; }
    // Times the scene graph was handed a new texture.
    int texturesMade() const { return texturesMade_; }
    // Pixels of the picture per point of the box: the window's device pixel
    // ratio times the scale the panel is drawn at, at least 1.
    double pixelsPerPoint() const;
    // The scale the panel's content is drawn at.
    void setContentScale(double scale);

Q_SIGNALS:
    // The window's pixel ratio or the content scale changed.
    void backingScaleChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    raster::ImageRef picture_;
    bool pictureChanged_ = false;
    double contentScale_ = 1;
    int texturesMade_ = 0;
};

// The inputs of the live scene, read from the panel root.
struct SceneInputs {
    std::shared_ptr<GameController> controller;
    ArtLibrary* library = nullptr;
    GameController::Appearance appearance;
    bool resting = false;
    bool restLoops = false;
    bool sky = false;
    std::optional<SkyRender> skyRender;
    std::optional<PanelLandChange> landChange;
};

class SceneView : public kestrovan::SceneHostView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrovan::PanelRoot* root READ root WRITE setRoot NOTIFY rootChanged)

public:
    explicit SceneView(QQuickItem* parent = nullptr);
    ~SceneView() override;

    PanelRoot* root() const;
    // Builds the scene and its feed from the root's inputs; once.
    void setRoot(PanelRoot* root);

    // Builds the scene (two points an art pixel, the sky when asked) and
    // starts its feed. Called once; `environment.now`, the media clock the
    // scene runs on, must be given, and `timeline` runs on that clock and
    // outlives the view.
    void start(const SceneInputs& inputs, StageFeed::Environment environment, layers::Timeline& timeline);
    // New inputs for the running feed.
    void update(const SceneInputs& inputs);
    // Stops the feed and drops the scene.
    void stop();

    // Draws the picture at the media clock's now when the scene can have
    // changed, then waits for the next change.
    void drawFrame();
    const std::shared_ptr<StageFeed>& feed() const { return feed_; }
    const layers::FrameRenderer& renderer() const { return renderer_; }

Q_SIGNALS:
    void rootChanged();

private:
    void requestFrame();

    QPointer<PanelRoot> root_;
    std::shared_ptr<StageFeed> feed_;
    std::shared_ptr<BattleScene> scene_;
    std::weak_ptr<GameController> controller_;
    std::function<double()> now_;
    layers::Timeline* timeline_ = nullptr;
    layers::FrameRenderer renderer_;
    QTimer nextFrame_;
    bool framePending_ = false;
    std::vector<std::pair<int, std::uint64_t>> observers_;  // field and token
    std::vector<QMetaObject::Connection> connections_;
};

class SceneStill : public kestrovan::SceneHostView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrovan::PanelRoot* root READ root WRITE setRoot NOTIFY rootChanged)

public:
    explicit SceneStill(QQuickItem* parent = nullptr);
    PanelRoot* root() const;
    // Draws the still of the root's game, and again whenever it changes.
    void setRoot(PanelRoot* root);

Q_SIGNALS:
    void rootChanged();

private:
    void redraw();

    QPointer<PanelRoot> root_;
    QMetaObject::Connection connection_;
};

}  // namespace kestrovan
