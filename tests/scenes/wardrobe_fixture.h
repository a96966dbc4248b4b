#pragma once
// The wardrobe over the sample pack, on the fixed clock with the design area filling a phone's
// frame: the player's store in a folder of the test's own, the progress of a new player, sounds
// written down instead of played, a Java side that records what it is asked. Fingers go through
// the view like the player's; scene changes go through the registry as in the game.
#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/message_template.h"
#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/recording_audio_output.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_base.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_skeleton_data_cache.h"
#include "platform/kv_utils.h"
#include "scenes/dressup/p006.h"
#include "shell/loading.h"
#include "shell/praise_counter.h"
#include "support/game_world_test.h"
#include "support/log_capture.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wardrobetest {

// A task-run parameter, as the party doorway passes it.
inline char kTask[] = "task";

class WardrobeTest : public testsupport::GameWorldTest {
  protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        director().view().setFrameSize({1080, 1920});
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
    }
    void TearDown() override {
        director().reset();
        MUtils::setMakeupTexture(nullptr);
        KVSkeletonDataCache::getInstance()->removeAllSkeletonData();
        GameWorldTest::TearDown();
    }

    static void frames(int n = 1) {
        // As the fixed-clock player: the preloader's workers and the picture loads finish first.
        for (int i = 0; i < n; ++i) {
            KVLayerJsonPreload::getInstance()->waitForWorkers();
            eng::TextureCache::instance().waitForAsyncLoads();
            director().advanceFixedFrames(1);
        }
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // The wardrobe entered with `param`, running and past its entering transition.
    P006* open(void* param = nullptr) {
        eng::Node* node = P006::createSceneNode(param);
        auto* room = dynamic_cast<P006*>(node);
        EXPECT_NE(room, nullptr);
        if (!room) return nullptr;
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(room);
        if (director().runningScene())
            director().replaceScene(scene);
        else
            director().runWithScene(scene);
        frames(1);
        EXPECT_EQ(director().runningScene(), scene);
        return room;
    }

    // The first node of the running scene's child of that name.
    static std::string sceneName() {
        eng::Scene* scene = director().runningScene();
        if (!scene || dynamic_cast<eng::TransitionScene*>(scene) || scene->children().empty())
            return {};
        return scene->children()[0]->name();
    }
    // Ticks until the running scene is the named one, at most ten seconds.
    static bool arriveAt(const std::string& name) {
        for (int i = 0; i < 600; ++i) {
            if (!Loading::s_isLoading && sceneName() == name) return true;
            frames(1);
        }
        return false;
    }

    static void tapAt(eng::Vec2 p) {
        const eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchBegin(1, px.x, px.y);
        frames(6);
        director().view().touchEnd(1, px.x, px.y);
        frames(1);
    }
    static void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(centreOf(node));
    }
    static void back() {
        director().view().handleKey(eng::KeyCode::Back, true);
        director().view().handleKey(eng::KeyCode::Back, false);
        frames(1);
    }
    // The platform's yes/no dialog answered.
    static void answer(bool yes) {
        KVUtils::cppCallback(yes ? 1 : 0, yes ? "Y" : "N", KVUtils::kActionMessageYesNo);
        frames(1);
    }

    // ---- the room --------------------------------------------------------------------------
    static eng::Node* node(P006* room, const std::string& name) {
        return room->getSceneLayout()->getSubNode(name);
    }
    // Item `id` of the kind's tray.
    static KVSprite* item(P006* room, const std::string& kind, const std::string& id) {
        KVScrollLayer* scroll = room->getScroll(kind);
        if (!scroll) return nullptr;
        for (const auto& entry : scroll->getItems())
            if (entry->getContentNode()->name() == id)
                return dynamic_cast<KVSprite*>(entry->getContentNode());
        return nullptr;
    }
    // Chooses item `id` of the kind as a touch on its thumbnail would, without the trays.
    static void choose(P006* room, const std::string& kind, const std::string& id) {
        KVSprite* thumb = item(room, kind, id);
        ASSERT_NE(thumb, nullptr) << kind << " " << id;
        room->onItemClik(room->getScroll(kind), id, thumb->tag());
    }

    // Slot name -> what it shows: "" for nothing, the file put there, "<face>" for the made-up
    // face, or "setup:<attachment>:<picture>" for the rig's own; "<skin>" -> the skin's name.
    static std::map<std::string, std::string> look(KVSkeletonAnimation* girl) {
        std::map<std::string, std::string> out;
        if (!girl) return out;
        for (const skel::Slot& slot : girl->skeleton()->slots()) {
            const skel::Attachment* a = slot.attachment();
            std::string shown;
            if (a && !slot.hasReplacement()) {
                shown = "setup:" + a->name();
                if (a->type() == skel::AttachmentType::Region)
                    shown += ":" + static_cast<const skel::RegionAttachment*>(a)->path();
            } else if (a) {
                const auto* region = static_cast<const skel::RegionAttachment*>(a);
                const eng::Ref* page = region->region().rendererObject.get();
                shown = page && page == MUtils::getMakeupTexture() ? "<face>" : region->path();
            }
            out[slot.name()] = shown;
        }
        const skel::Skin* skin = girl->skeleton()->skin();
        out["<skin>"] = skin ? skin->name() : "";
        return out;
    }
    // The slots whose pictures differ between two looks.
    static std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) {
        std::vector<std::string> out;
        for (const auto& [slot, shown] : after) {
            auto it = before.find(slot);
            if (it == before.end() || it->second != shown) out.push_back(slot);
        }
        return out;
    }

    // The open dialog whose layout is the file, anywhere under the room, or null.
    static HNModalDialog* dialogOf(eng::Node* room, const std::string& file) {
        for (const auto& child : room->children()) {
            if (auto* dialog = dynamic_cast<HNModalDialog*>(child.get()))
                if (auto* layout = dynamic_cast<KVLayerJson*>(dialog->getContentNode()))
                    if (layout->getJsonFileName() == file && dialog->isShowing()) return dialog;
            if (HNModalDialog* inner = dialogOf(child.get(), file)) return inner;
        }
        return nullptr;
    }
    // The text of the one-button tips dialog under the room, or "" when none is open.
    static std::string tipsText(eng::Node* room) {
        HNModalDialog* dialog = dialogOf(room, PBase::kTipsOneButtonFile);
        auto* layout = dialog ? dynamic_cast<KVLayerJson*>(dialog->getContentNode()) : nullptr;
        eng::Label* text = layout ? layout->getSubLabel("Text") : nullptr;
        return text ? text->string() : std::string();
    }
};

} // namespace wardrobetest
