/*
 * Checks the links between layers and the geometry that ties frame, bounds, position and anchor
 * together. Tree edits must keep a parent's list and a child's superlayer in step, and a refused
 * edit must leave both as they were.
 */
#include "LayersTestSupport.h"

#include "layers/Layer.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrovan::layers {
namespace {

using testing::layerAt;

// Gives the sublayers in list order, the last one on top. The pointers own nothing and serve only
// for comparing while the layers are held elsewhere.
std::vector<Layer*> children(const LayerRef& layer) {
    std::vector<Layer*> out;
    for (const auto& sublayer : layer->sublayers()) {
        out.push_back(sublayer.get());
    }
    return out;
}

TEST(LayerTree, InsertsMovesAndRemovesSublayers) {
    const LayerRef parent = Layer::make();
    const LayerRef a = Layer::make();
    const LayerRef b = Layer::make();
    const LayerRef c = Layer::make();
    ASSERT_TRUE(parent->addSublayer(a));
    ASSERT_TRUE(parent->insertSublayer(b, 0));
    ASSERT_TRUE(parent->insertSublayerAbove(c, b));
    // Starting from a, putting b at 0 gives b, a; putting c above b gives b, c, a.
    EXPECT_EQ(children(parent), (std::vector<Layer*>{b.get(), c.get(), a.get()}));
    EXPECT_EQ(c->superlayer(), parent);
    ASSERT_TRUE(parent->insertSublayer(a, 99));  // past the end: on top
    EXPECT_EQ(children(parent).back(), a.get());

    // Adding elsewhere moves the layer; removing leaves no parent.
    const LayerRef other = Layer::make();
    ASSERT_TRUE(other->addSublayer(b));
    EXPECT_EQ(children(parent), (std::vector<Layer*>{c.get(), a.get()}));
    EXPECT_EQ(b->superlayer(), other);
    c->removeFromSuperlayer();
    EXPECT_FALSE(c->superlayer());
    EXPECT_EQ(children(parent), (std::vector<Layer*>{a.get()}));

    // Refused: a sibling that is not a sublayer, cycles, a layer into itself.
    EXPECT_FALSE(parent->insertSublayerAbove(c, b));
    EXPECT_FALSE(a->addSublayer(parent));
    EXPECT_FALSE(a->addSublayer(a));
    const LayerRef mask = Layer::make();
    ASSERT_TRUE(a->setMask(mask));
    // A mask counts as part of the tree: it hangs from a, which is inside parent, so taking parent
    // in would close a loop.
    EXPECT_FALSE(mask->addSublayer(parent));
    EXPECT_EQ(children(parent), (std::vector<Layer*>{a.get()}));
    EXPECT_FALSE(c->superlayer());

    // Layers are identities: usable as map keys.
    std::map<LayerRef, int> index{{a, 1}, {b, 2}};
    EXPECT_EQ(index.at(b), 2);
}

TEST(LayerTree, FrameFollowsBoundsPositionAndAnchor) {
    const LayerRef layer = Layer::make();
    layer->setBounds({0, 0, 20, 10});
    layer->setPosition({100, 50});
    // Origin is position minus anchor times size: 100 - 0.5 * 20 = 90 and 50 - 0.5 * 10 = 45.
    EXPECT_EQ(layer->frame(), (Rect{90, 45, 20, 10}));
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), (Rect{100, 50, 20, 10}));
    layer->setAnchorPoint({1, 0.5});
    layer->setFrame({-14, -2, 28, 36});
    // Setting the frame solves for the position and keeps the anchor: -14 + 1 * 28 = 14 and -2 +
    // 0.5 * 36 = 16.
    EXPECT_EQ(layer->position(), (Point{14, 16}));
    EXPECT_EQ(layer->bounds(), (Rect{0, 0, 28, 36}));
    EXPECT_EQ(layer->frame(), (Rect{-14, -2, 28, 36}));
}

}  // namespace
}  // namespace kestrovan::layers
