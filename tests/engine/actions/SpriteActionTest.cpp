/*
 * Covers the actions that need a sprite: playing an animation and flipping. The fixture cuts small
 * frames out of one shared texture and names them, so a test can follow an animation by the name
 * of the picture shown after each frame. The tests compare that record with expected runs of
 * names, then look at restoring, at stopping early and at targets that are missing, are not
 * sprites or die while the action runs.
 */
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/Animate.h"
#include "engine/render/Texture.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace tw::test {
namespace {

class SpriteActionTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        // The fixture holds its own reference, so the texture outlives every pool drain between
        // frames and can be cut into new sprite frames at any point of a test.
        texture_ = RefPtr<Texture>::retain(Texture::createPlaceholder());
    }
    void TearDown() override {
        texture_.reset();
        ActionTest::TearDown();
    }
    SpriteFrame* frame(const std::string& name, int i) {
        // Frames are 2 units wide and lie side by side, so the index can be read back from the
        // rectangle: index 4 starts at x = 8 and "original", index 9, at x = 18.
        auto* f = SpriteFrame::create(texture_.get(), Rect(float(i) * 2, 0, 2, 2));
        f->setName(name);
        return f;
    }
    // A sprite showing "original", on stage.
    Sprite* stagedSprite() {
        Sprite* s = Sprite::createWithSpriteFrame(frame("original", 9));
        scene()->addChild(s);
        return s;
    }
    Animation* fiveFrames(float delay) {
        std::vector<SpriteFrame*> fs;
        for (int i = 0; i < 5; ++i) fs.push_back(frame("f" + std::to_string(i), i));
        return Animation::createWithSpriteFrames(fs, delay);
    }
    // The picture shown after each of `n` frames.
    std::vector<std::string> shownOver(Sprite* s, int n) {
        std::vector<std::string> shown;
        for (int i = 0; i < n; ++i) {
            frames(1);
            shown.push_back(s->pictureName());
        }
        return shown;
    }
    static std::vector<std::string> repeated(std::initializer_list<std::pair<const char*, int>> runs) {
        std::vector<std::string> v;
        for (auto& [name, count] : runs) v.insert(v.end(), static_cast<size_t>(count), name);
        return v;
    }
    RefPtr<Texture> texture_;
};

// Frame i shows during [i * delay, (i + 1) * delay); the last one stays.
TEST_F(SpriteActionTest, AnimateShowsEachFrameOnceInOrderAndKeepsTheLast) {
    Sprite* s = stagedSprite();
    auto* animate = Animate::create(fiveFrames(0.1f));
    EXPECT_FLOAT_EQ(animate->duration(), 0.5f);
    s->runAction(animate);
    EXPECT_EQ(s->pictureName(), "original");
    auto shown = shownOver(s, 31);
    // Pictures are recorded after a step, so the first one is at 1/60 s and f0 gets 5 entries, not
    // 6; f1 begins at 6/60 = 0.1 s. The 31st frame lies past the end and adds to f4's run.
    EXPECT_EQ(shown, repeated({{"f0", 5}, {"f1", 6}, {"f2", 6}, {"f3", 6}, {"f4", 8}}));
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
    EXPECT_EQ(s->textureRect(), Rect(8, 0, 2, 2));
}

TEST_F(SpriteActionTest, AnimateLoopsAndRestoresWhenTheAnimationAsks) {
    Sprite* s = stagedSprite();
    Animation* a = fiveFrames(0.05f);
    auto keep = RefPtr<Animation>::retain(a);  // used again below
    a->setLoops(2);
    a->setRestoreOriginalFrame(true);
    s->runAction(Sequence::create(Animate::create(a), CallFunc::create([&] {
                                      EXPECT_EQ(s->pictureName(), "original") << "restored before what follows";
                                  })));
    auto shown = shownOver(s, 30);
    // At 0.05 s a picture lasts 3 frames. The first f0 is one short for lack of an entry at time
    // 0, while the second loop's f0 has all 3. Frame 30 ends the action and already shows the
    // original.
    EXPECT_EQ(shown, repeated({{"f0", 2}, {"f1", 3}, {"f2", 3}, {"f3", 3}, {"f4", 3},
                               {"f0", 3}, {"f1", 3}, {"f2", 3}, {"f3", 3}, {"f4", 3}, {"original", 1}}));
    EXPECT_EQ(s->textureRect(), Rect(18, 0, 2, 2));

    // Stopped half-way, it gives the original back too.
    s->runAction(Animate::create(a));
    frames(10);
    EXPECT_EQ(s->numberOfRunningActions(), 1u);
    // 10/60 s divided by 0.05 is 3.33, which is index 3.
    EXPECT_EQ(s->pictureName(), "f3");
    s->stopAllActions();
    EXPECT_EQ(s->pictureName(), "original");
}

TEST_F(SpriteActionTest, AnimateCopesWithBadTargets) {
    LogCapture log;
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    Node* plain = stagedNode();
    plain->runAction(Animate::create(fiveFrames(0.1f)));
    seconds(0.5);
    EXPECT_TRUE(log.contains("not a sprite"));
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);

    // A sprite that dies mid-animation, never cleaned up, with a frame to restore.
    Animation* a = fiveFrames(0.1f);
    a->setRestoreOriginalFrame(true);
    Sprite* s = Sprite::createWithSpriteFrame(frame("original", 9));
    s->runAction(Animate::create(a));
    frames(3);  // the pool lets the sprite go after the first frame
    // The action manager must not keep an entry for a sprite that is gone, even though the
    // animation still had a frame to restore.
    EXPECT_EQ(Director::instance().actionManager().totalActions(), 0u);

    // An empty animation simply runs out its time.
    Sprite* t = stagedSprite();
    t->runAction(Animate::create(Animation::create()));
    frames(1);
    EXPECT_EQ(t->pictureName(), "original");
    EXPECT_EQ(t->numberOfRunningActions(), 0u);
}

TEST_F(SpriteActionTest, FlipsMirrorSpritesOnly) {
    Sprite* s = stagedSprite();
    // Instant actions take no time, so both parts of the sequence run within a single frame.
    s->runAction(Sequence::create({FlipX::create(true), FlipY::create(true)}));
    frames(1);
    EXPECT_TRUE(s->isFlipX());
    EXPECT_TRUE(s->isFlipY());
    s->runAction(FlipX::create(false));
    frames(1);
    EXPECT_FALSE(s->isFlipX());
    EXPECT_TRUE(s->isFlipY());

    LogCapture log;
    stagedNode()->runAction(FlipY::create(true));
    frames(1);
    EXPECT_TRUE(log.contains("FlipY: the node (node) is not a sprite"));
}

}  // namespace
}  // namespace tw::test
