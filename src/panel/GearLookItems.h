#pragma once

// Two small items of the Gear tab and the look editor: the upgrade badge of
// a better backpack item, and the live preview stage of a hero in its colours.

#include "panel/LookOverlayModel.h"
#include "scene/LookStage.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickPaintedItem>

#include <memory>

namespace kestrovan {

// An upward triangle in the upgrade colour, outlined 3 pt wide in the
// panel's ground colour, filling the item but for `margin` on every side:
// the outline's outer half lies there, whole, never cut square by the item's
// edge.
class UpgradeBadge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    static constexpr double outlineWidth = 3;
    static double margin() { return outlineWidth / 2; }

    explicit UpgradeBadge(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

// The look editor's preview, 136 x 138: the model's class in the model's
// colours on a stage of our layer engine, idle or resting. While `running`
// the loop plays (a frame drawn only when the picture changes); otherwise the
// hero stands still. With `still` one picture is drawn at 2 pixels a point
// on black, or a black area when that fails. The pointer passes through.
class LookStageView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // A LookOverlayModel.
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool resting READ resting WRITE setResting NOTIFY restingChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)

public:
    explicit LookStageView(QQuickItem* parent = nullptr);
    ~LookStageView() override;

    LookOverlayModel* model() const { return model_; }
    void setModel(QObject* model);
    bool resting() const { return resting_; }
    void setResting(bool resting);
    bool running() const { return running_; }
    void setRunning(bool running);
    bool still() const { return still_; }
    void setStill(bool still);

    // The live stage; null in still mode and before a model is set.
    LookStage* stage() const { return stage_.get(); }
    // Frames drawn into the item so far (still pictures included).
    std::uint64_t picturesDrawn() const { return pictures_; }

Q_SIGNALS:
    void modelChanged();
    void restingChanged();
    void runningChanged();
    void stillChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    // Shows the model's class, colours and pose, and the running state.
    void sync();

    QPointer<LookOverlayModel> model_;
    QMetaObject::Connection modelChangedConnection_;
    bool resting_ = false;
    bool running_ = false;
    bool still_ = false;
    std::unique_ptr<LookStage> stage_;
    QTimer nextFrame_;
    std::uint64_t pictures_ = 0;
};

}  // namespace kestrovan
