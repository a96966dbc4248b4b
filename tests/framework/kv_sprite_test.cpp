// Framework sprites and image views: file-name suffixes, the pressed and
// disabled pictures, lazy and background loads, content sizes, the protected
// node's place in the drawing order.
#include "framework/kv_file_suffix.h"
#include "framework/kv_sprite_image_view.h"
#include "framework_fixture.h"

namespace {

using eng::Size;
using eng::Vec2;
using frameworktest::Log;
using frameworktest::PictureTest;

// For names with an extension, adding a suffix equals removing the old one first and then
// inserting suffix and text before the last dot. That keeps repeated calls from piling up:
// "ok_001" becomes "ok_002", not "ok_001_002". Without an extension in the file name both
// functions return the name unchanged.
TEST(FileSuffix, InsertsBeforeTheExtensionAndRemovesOnlyInTheFileName) {
    struct Row {
        const char* name;
        const char* suffix;
        const char* text;
        const char* added;
        const char* removed;
    };
    // In the last two rows one part is empty. An empty text inserts the bare suffix, and an empty
    // suffix has nothing to remove, so "2" is simply put before the extension.
    const Row rows[] = {
        {"btn/ok.png", "_", "002", "btn/ok_002.png", "btn/ok.png"},
        {"btn/ok_001.png", "_", "002", "btn/ok_002.png", "btn/ok.png"},  // the earlier one goes
        {"btn/ok_a_b.png", "_", "x", "btn/ok_a_x.png", "btn/ok_a.png"},  // the last occurrence
        {"my_dir/ok.png", "_", "s", "my_dir/ok_s.png", "my_dir/ok.png"}, // not in the folder
        {"btn/ok", "_", "s", "btn/ok", "btn/ok"},                        // no extension
        {"v1.0/ok", "_", "s", "v1.0/ok", "v1.0/ok"},                     // the dot is the folder's
        {"ok.sel.png", ".sel", "", "ok.sel.png", "ok.png"},
        {"ok.png", "", "2", "ok2.png", "ok.png"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(KVUtils::addFileSuffix(r.name, r.suffix, r.text), r.added);
        EXPECT_EQ(KVUtils::removeFileSuffix(r.name, r.suffix), r.removed);
    }
}

// The three pictures differ in size, so a sprite's content size alone tells which of them is
// showing.
class SpritePictures : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        writePicture("a.png", 10, 10);
        writePicture("b.png", 20, 8);
        writePicture("a_dis.png", 30, 6);
    }
};

// The disabled picture can be named in full or derived from the normal name: "a.png" with "_" and
// "dis" gives "a_dis.png". Enabling the sprite goes back to the normal file name, and the content
// size follows each swap.
TEST_F(SpritePictures, TheDisabledPictureShowsWhileDisabled) {
    for (bool wholeName : {true, false}) {
        SCOPED_TRACE(wholeName ? "file name" : "suffix");
        KVSprite* s = KVSprite::create("a.png");
        ASSERT_NE(s, nullptr);
        s->setNormalFileName("a.png");
        if (wholeName)
            s->setDisabledFileName("b.png");
        else
            s->setDisabledSpriteSuffix("_", "dis");
        s->setEnabled(false);
        EXPECT_EQ(s->getSpriteFileName(), wholeName ? "b.png" : "a_dis.png");
        EXPECT_EQ(s->contentSize(), wholeName ? Size(20, 8) : Size(30, 6));
        s->setEnabled(true);
        EXPECT_EQ(s->getSpriteFileName(), "a.png");
        EXPECT_EQ(s->contentSize(), Size(10, 10));
    }
}

// The sprite covers 200 to 210 on both axes, so the touch at 205 lands inside it. The pressed
// picture is 20 x 8 and still covers that point when the finger lifts.
TEST_F(SpritePictures, APressedPictureSwapsWithoutTintAndComesBack) {
    KVSprite* s = KVSprite::create("a.png");
    s->setPosition({200, 200});
    scene->addChild(s);
    s->setNormalFileName("a.png");
    s->setSelectedFileName("b.png");
    s->noClickMoveEffect(); // as layouts set up buttons with a pressed picture
    s->setOnClick([](eng::Node*, KVTouchEvent*) {});
    s->setAnchorPoint({0, 0});
    down(1, {205, 205});
    EXPECT_EQ(s->getSpriteFileName(), "b.png");
    EXPECT_EQ(s->contentSize(), Size(20, 8));
    // Swapping the picture must not reset the anchor, or the button would jump while pressed.
    // White colour and full opacity show that no tint is added to the pressed picture.
    EXPECT_EQ(s->anchorPoint(), (Vec2{0, 0}));
    EXPECT_EQ(s->color(), eng::Color3B::white());
    EXPECT_EQ(s->opacity(), 255);
    up(1, {205, 205});
    EXPECT_EQ(s->getSpriteFileName(), "a.png");
    EXPECT_EQ(s->contentSize(), Size(10, 10));
}

// Creating a sprite from a file does not record that file as its normal picture, so tests that
// expect the old picture back call setNormalFileName() themselves.
TEST_F(SpritePictures, GoingBackToAnUnsetNormalFileKeepsThePicture) {
    KVSprite* s = KVSprite::create("a.png");
    s->setSelectedFileName("b.png");
    s->setEffect(true);
    EXPECT_EQ(s->getSpriteFileName(), "b.png");
    s->setEffect(false); // no normal file name: nothing to go back to
    EXPECT_EQ(s->getSpriteFileName(), "b.png");
    EXPECT_NE(s->texture(), nullptr);
}

TEST_F(SpritePictures, ALazySpriteShowsThePlaceholderUntilLoaded) {
    // The placeholder has to exist before the lazy sprite is created. Its 2 x 2 size sets it apart
    // from the real picture's 10 x 10.
    writePicture("base/none.png", 2, 2);
    KVSprite* s = KVSprite::spriteWithoutLoad("a.png");
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->contentSize(), Size(2, 2));
    s->loadSpriteTexture(false);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->contentSize(), Size(10, 10));
    // An unusual anchor is chosen so that a reset to some default during the unload would be
    // noticed.
    s->setAnchorPoint({0.2f, 0.7f});
    s->unloadSpriteTexture();
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->contentSize(), Size(2, 2));
    EXPECT_EQ(s->anchorPoint(), (Vec2{0.2f, 0.7f}));

    // A missing file is no loaded picture: a later load tries again.
    KVSprite* missing = KVSprite::spriteWithoutLoad("later.png");
    // With false the load finishes inside the call, so its failure can be checked on the next
    // line.
    missing->loadSpriteTexture(false);
    EXPECT_FALSE(missing->isSpriteLoaded());
    writePicture("later.png", 4, 4);
    missing->loadSpriteTexture(false);
    EXPECT_TRUE(missing->isSpriteLoaded());
    EXPECT_EQ(missing->contentSize(), Size(4, 4));
}

// A background load marks the sprite as loaded from the start and holds a reference to it until
// the answer arrives. A failure has to undo both, or the second attempt would be skipped and the
// sprite would never be freed.
TEST_F(SpritePictures, ABackgroundLoadThatFailsCanBeRetried) {
    KVSprite* s = KVSprite::spriteWithoutLoad("late.png");
    // The test's own reference keeps the sprite alive across the frame that drops the creation's
    // one. The count taken after that frame is the baseline for the later checks.
    s->retain();
    frames(1);
    const int references = s->referenceCount();
    s->loadSpriteTexture(true);
    EXPECT_TRUE(s->isSpriteLoaded()); // at once, while the load runs
    EXPECT_GT(s->referenceCount(), references);
    settleLoads();
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->referenceCount(), references); // released on failure too

    writePicture("late.png", 12, 6);
    // These are set before the load so that the arriving picture is shown to change only the
    // texture and size, not the look given to the sprite.
    s->setOpacity(77);
    s->setFlippedX(true);
    s->loadSpriteTexture(true);
    settleLoads();
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->contentSize(), Size(12, 6));
    EXPECT_EQ(s->opacity(), 77);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_EQ(s->referenceCount(), references);
    s->release();
}

// The two requests finish in the opposite order to the one they were made in: b is cached, while a
// still has to be decoded. An answer counts only if it belongs to the latest request, and a
// dropped one must still release the sprite.
TEST_F(SpritePictures, ALateAnswerNeverReplacesTheCurrentPicture) {
    eng::TextureCache::instance().addImage("b.png"); // b is answered at once, a is decoded
    KVSprite* s = KVSprite::spriteWithoutLoad("a.png");
    s->retain();
    frames(1);
    const int references = s->referenceCount();
    s->loadSpriteTexture("a.png", true);
    s->loadSpriteTexture("b.png", true);
    settleLoads();
    frames(1);
    EXPECT_EQ(s->getSpriteFileName(), "b.png");
    EXPECT_EQ(s->contentSize(), Size(20, 8));
    EXPECT_EQ(s->referenceCount(), references);

    // An answer after an unload is dropped as well.
    s->loadSpriteTexture("a.png", true);
    s->unloadSpriteTexture();
    settleLoads();
    EXPECT_FALSE(s->isSpriteLoaded());
    // The placeholder's size is not set up by this test, so it only checks that the late 10 x 10
    // picture was not applied.
    EXPECT_NE(s->contentSize(), Size(10, 10));
    EXPECT_EQ(s->referenceCount(), references);
    s->release();
}

// The weak pointer watches without keeping the sprite alive. Nobody else holds the sprite after
// the first frame, so the pending request alone decides its lifetime, and the sprite goes once the
// answer has been handled.
TEST_F(SpritePictures, ASpriteLoadingInTheBackgroundOutlivesItsOwner) {
    KVSprite* s = KVSprite::spriteWithoutLoad("a.png");
    eng::WeakPtr<eng::Node> watch(s);
    s->loadSpriteTexture(true);
    frames(1); // the creation's reference is gone; the request holds it
    EXPECT_FALSE(watch.expired());
    settleLoads();
    frames(1);
    EXPECT_TRUE(watch.expired());
}

// The view draws through an inner picture and has no texture of its own. When it keeps its 10 x 10
// size, the 20 x 8 picture is scaled by 10 / 20 = 0.5 and 10 / 8 = 1.25; otherwise the view takes
// the picture's size and the scale stays 1.
TEST_F(SpritePictures, AnImageViewKeepsItsSizeOnlyWhenAsked) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep" : "follow the picture");
        KVSpriteImageView* v = KVSpriteImageView::create("a.png");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->contentSize(), Size(10, 10));
        EXPECT_EQ(v->texture(), nullptr); // only the picture shows
        v->keepContentSize(keep);
        v->loadSpriteTexture("b.png", false);
        EXPECT_EQ(v->contentSize(), keep ? Size(10, 10) : Size(20, 8));
        // Without nine-slice the picture is scaled to the view.
        EXPECT_FLOAT_EQ(v->getPicture()->scaleX(), keep ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(v->getPicture()->scaleY(), keep ? 1.25f : 1.0f);
    }
    KVSpriteImageView* v = KVSpriteImageView::create("a.png");
    // With nine-slice on, the picture is given the view's size as its preferred size and is not
    // scaled, so both scaling methods never apply at once.
    v->setScale9Enabled(true);
    v->setContentSize({40, 30});
    EXPECT_FLOAT_EQ(v->getPicture()->scaleX(), 1);
    EXPECT_EQ(v->getPicture()->preferredSize(), Size(40, 30));
}

// Since the view itself has no texture, grey has to reach the inner picture. Pure red becomes
// 0.299 x 255, about 76, and switching grey off brings the exact red back.
TEST_F(SpritePictures, AnImageViewDrawsItsPictureGreyWhenGrey) {
    writePicture("red.png", 4, 4, {255, 0, 0, 255});
    KVSpriteImageView* v = KVSpriteImageView::create("red.png");
    v->setAnchorPoint({0, 0});
    eng::RefPtr<eng::Node> root = eng::Node::create();
    root->addChild(v);
    EXPECT_EQ(frameworktest::renderTree(root, 4, 4).pixel(1, 1), eng::Color4B(255, 0, 0, 255));
    v->setGrayEnabled(true);
    EXPECT_NEAR(frameworktest::renderTree(root, 4, 4).pixel(1, 1).r, 0.299 * 255, 1);
    v->setGrayEnabled(false);
    EXPECT_EQ(frameworktest::renderTree(root, 4, 4).pixel(1, 1), eng::Color4B(255, 0, 0, 255));
}

// Writes its own draws into a shared log.
class DrawLog : public eng::Node {
  public:
    DrawLog(std::string label, Log* log) : label_(std::move(label)), log_(log) {}
    void draw(eng::Renderer&, const eng::AffineTransform&, uint32_t) override {
        log_->push_back(label_);
    }

  private:
    std::string label_;
    // Borrowed, not owned: the log must outlive every draw of this node.
    Log* log_;
};

class LoggedSprite : public KVSprite {
  public:
    explicit LoggedSprite(Log* log) : log_(log) {}
    void draw(eng::Renderer& r, const eng::AffineTransform& t, uint32_t f) override {
        // Logged before the base class draws, so anything drawn from within that call is listed
        // after "self".
        log_->push_back("self");
        KVSprite::draw(r, t, f);
    }

  private:
    Log* log_;
};

// Children with a negative order come first, then the sprite, its protected node, and the other
// children by rising order. The nodes are added in a different sequence, so the result cannot come
// from insertion order alone.
TEST_F(SpritePictures, TheProtectedNodeDrawsBetweenTheOwnerAndItsChildren) {
    Log drawn;
    eng::RefPtr<LoggedSprite> s = eng::createNode<LoggedSprite>(&drawn);
    s->addChild(eng::createNode<DrawLog>("front", &drawn), 0);
    s->addChild(eng::createNode<DrawLog>("behind", &drawn), -1);
    s->getProtectedNode()->addChild(eng::createNode<DrawLog>("protected", &drawn));
    s->addChild(eng::createNode<DrawLog>("top", &drawn), 5);
    frameworktest::renderTree(s, 4, 4);
    EXPECT_EQ(drawn, (Log{"behind", "self", "protected", "front", "top"}));

    // Removing all children keeps the protected node.
    s->removeAllChildren();
    // Cleared so that the second drawing is judged by itself: the protected node is not among the
    // ordinary children and is still drawn after they are gone.
    drawn.clear();
    frameworktest::renderTree(s, 4, 4);
    EXPECT_EQ(drawn, (Log{"self", "protected"}));
}

} // namespace
