// The reward dialog: three gifts show what they hold, wrap themselves up, are
// shuffled, and the one the player picks opens and pays a cloth piece.
#include "data/common_sound.h"
#include "data/m_cloth_info.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/progress_timer.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_actions.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_sprite.h"
#include "framework/kv_utils_particle.h"
#include "platform/kv_utils.h"
#include "shell/p_base.h"
#include "shell/reward_shuffle.h"
#include "shell/scene_particles.h"
#include "skeleton/animation.h"
#include "skeleton/bone.h"

#include <algorithm>
#include <string>

namespace {

// Runs the reward from the pop-up to the payment. showRewardDialog collects the gifts and their
// places, playRewardIntroduction shows and wraps them, playRewardAni shuffles them, and
// onRewardGiftClick pays out the chosen one. The stages are chained by delayed actions, so their
// durations have to agree. rewardPickable_ stays false until the shuffle is over and drops again
// at the first accepted pick. rewardGifts_ and rewardSlots_ run in parallel, index by index. If
// the dialog cannot be built, skipReward clears the state and carries on without a prize.
constexpr const char* kPickThrottle = "rewardJson";
constexpr int64_t kPickThrottleMillis = 500;
constexpr float kIdleLimit = 1.5f;
// The height the bow of a wrapped gift sits at.
constexpr float kBowHeight = 55.0f;
constexpr float kAfterPick = 3.0f;

float animationSeconds(const KVSkeletonAnimation* gift, const std::string& name) {
    const skel::Animation* animation = gift->getAnimation(name);
    return animation ? animation->duration() : 0.0f;
}

} // namespace

HNModalDialog* PBase::showRewardDialog(bool finishAfter) {
    stars_.setCollecting(false);
    rewardPickable_ = false;
    // The child removed here bears the file name that collectStars plays on a full gift bar, so
    // the two names have to stay equal for the effect to leave with the filling.
    if (eng::ProgressTimer* bar = giftBar_.get()) {
        bar->setPercentage(0);
        bar->removeChildByName("particles/p009_001.plist");
    }
    rewardSlots_.clear();
    rewardGifts_.clear();

    Common::sound.play("Common:popup");
    KVLayerJson* layout = KVLayerJson::create(kRewardFile);
    if (!layout) {
        skipReward(finishAfter);
        return nullptr;
    }
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(winSize_.width / 2, winSize_.height / 2);

    for (const RewardGift& kind : kRewardGifts) {
        KVSkeletonAnimation* gift = layout->getSubSkeleton(kind.node);
        if (!gift) {
            ENG_WARN("KVUtils", "%s: %s", "showRewardDialog",
                     (std::string(kRewardFile) + " has no gift " + kind.node).c_str());
            continue;
        }
        rewardGifts_.push_back(gift);
        rewardSlots_.push_back(gift->position());
        // The gift carries its own data: the string later builds the animation names, and the
        // piece travels as a float tag that onRewardGiftClick casts back to MClothPiece.
        gift->setUserString(kind.kind);
        gift->setUserTag(static_cast<float>(kind.piece));
        gift->noClickMoveEffect();
        gift->setOnClick([this, finishAfter](eng::Node* node, KVTouchEvent*) {
            onRewardGiftClick(node, finishAfter);
        });
    }

    HNModalDialog* dialog = rewardGifts_.empty() ? nullptr : HNModalDialog::create(layout, true);
    if (!dialog) {
        skipReward(finishAfter);
        return nullptr;
    }
    addChild(dialog, kDialogZOrder);
    // Nothing closes it but a pick: Back neither closes it nor, passed on to
    // the room below, leaves for the map with the gifts still on screen.
    dialog->setKeyEscapeClose(false);
    if (HNToolbar* absorbBack = HNToolbar::createBackKey([] {})) dialog->addChild(absorbBack, -1);
    dialog->setOnDialogShown([this](HNModalDialog*) { playRewardIntroduction(); });
    dialog->show(HNModalDialogAnimationTypeBounce);
    return dialog;
}

void PBase::skipReward(bool finishAfter) {
    // Without gifts to pick nothing could ever close the dialog, and the
    // finish button would open it again and again: the room goes on as after
    // a pick, without the cloth piece.
    ENG_WARN("KVUtils", "%s: %s", "showRewardDialog",
             (std::string(kRewardFile) + " cannot be shown; the reward is skipped").c_str());
    rewardSlots_.clear();
    rewardGifts_.clear();
    // Reset before finishRoom, which reads isGoalReached again and could otherwise lead straight
    // back to the reward.
    stars_.resetCollected();
    if (finishAfter) finishRoom();
}

void PBase::playRewardIntroduction() {
    float firstSeconds = -1;
    for (const eng::RefPtr<KVSkeletonAnimation>& held : rewardGifts_) {
        KVSkeletonAnimation* gift = held.get();
        const std::string kind = gift->getUserString();
        const std::string opening = "ani" + kind;
        const std::string idle = opening + "idle";
        gift->playAnimation(idle, false);
        // With an idle of 2.0 seconds and an opening of 1.0, the contents show for 1.5 seconds,
        // the wrapping starts then, and the gift settles into its closed idle at 2.3, which is 0.2
        // before the wrapping would end. firstSeconds becomes 2.5, when the shuffle starts.
        const float shown = std::min(animationSeconds(gift, idle), kIdleLimit);
        const float wrap = animationSeconds(gift, opening);
        // The first gift alone sets the start of the shuffle, so the gifts' animations need to be
        // of about the same length.
        if (firstSeconds < 0) firstSeconds = shown + wrap;
        eng::WeakPtr<KVSkeletonAnimation> ref(gift);
        gift->runAction(eng::Sequence::create(
            eng::DelayTime::create(shown), eng::CallFunc::create([ref, opening] {
                if (KVSkeletonAnimation* g = ref.get()) g->playAnimationReverse(opening, false);
                Common::sound.play("Common:012");
            }),
            eng::DelayTime::create(std::max(0.0f, wrap - 0.2f)), eng::CallFunc::create([ref] {
                KVSkeletonAnimation* g = ref.get();
                if (!g) return;
                g->stopAllAnimation();
                g->setToSetupPose();
                // The bow is raised after the reset, because setToSetupPose would put the bone
                // back to its built-in height.
                if (skel::Bone* bow = g->findBone("z")) bow->setY(kBowHeight);
                g->playAnimation("aniIdle", true);
            })));
    }
    if (firstSeconds < 0) return;
    // The dialog's content: the gifts' layout.
    eng::Node* layout = rewardGifts_.front()->parent();
    KVBase* base = KVBase::convertToKVBase(layout);
    if (!base) return;
    // playRewardAni starts the moves and returns at once with their total length; a second delay
    // of that length opens the gifts to taps. Set any earlier, the flag would let a gift be picked
    // in mid-flight.
    base->runActionDelay(firstSeconds, [this, base] {
        const float seconds = playRewardAni();
        base->runActionDelay(seconds, [this] { rewardPickable_ = true; });
    });
}

float PBase::playRewardAni() {
    std::vector<eng::Vec2> positions;
    for (const eng::RefPtr<KVSkeletonAnimation>& gift : rewardGifts_)
        positions.push_back(gift->position());
    const auto passes =
        RewardShuffle::plan(positions, rewardSlots_, [] { return KVUtils::randomBits(); });
    for (size_t k = 0; k < rewardGifts_.size(); ++k) {
        std::vector<eng::FiniteTimeAction*> steps;
        for (const std::vector<RewardMove>& pass : passes) {
            const RewardMove& move = pass[k];
            steps.push_back(KVActionSetZOrder::create(move.zOrder));
            if (move.moves()) {
                steps.push_back(eng::CallFunc::create([] { Common::sound.play("Common:013"); }));
                // Both control points sit above the ends by lift: from (100, 200) to (400, 200)
                // with a lift of 80 they are (100, 280) and (400, 280), an arc that peaks at a
                // height of 260. A negative lift bends it downwards.
                eng::BezierConfig path;
                path.controlPoint1 = {move.from.x, move.from.y + move.lift};
                path.controlPoint2 = {move.to.x, move.to.y + move.lift};
                path.endPosition = move.to;
                steps.push_back(eng::BezierTo::create(RewardShuffle::kMoveSeconds, path));
            } else {
                // A gift that stays still gets a step of the same length, so all gifts begin the
                // next pass together and totalSeconds holds for each.
                steps.push_back(eng::MoveTo::create(RewardShuffle::kMoveSeconds, move.to));
            }
            steps.push_back(eng::DelayTime::create(RewardShuffle::kPauseSeconds));
        }
        if (!steps.empty()) rewardGifts_[k]->runAction(eng::Sequence::create(steps));
    }
    return RewardShuffle::totalSeconds(static_cast<int>(passes.size()));
}

void PBase::onRewardGiftClick(eng::Node* node, bool finishAfter) {
    if (!rewardPickable_ || !KVUtils::canClick(kPickThrottle, kPickThrottleMillis)) return;
    auto* picked = dynamic_cast<KVSkeletonAnimation*>(node);
    if (!picked) return;
    rewardPickable_ = false;
    auto* layout = dynamic_cast<KVLayerJson*>(picked->parent());
    HNModalDialog* dialog = dialogOf(picked);

    if (layout)
        if (KVSprite* frame = layout->getSubSprite("frame")) frame->runActionFadeOut(0.2f);
    for (const eng::RefPtr<KVSkeletonAnimation>& gift : rewardGifts_) {
        if (gift.get() == picked) continue;
        gift->setEnabled(false);
        gift->runAction(
            eng::Sequence::create(eng::FadeOut::create(0.2f), eng::RemoveSelf::create()));
    }

    picked->setEnabled(false);
    // To the middle of the screen, on its own line.
    float middleX = picked->positionX();
    // Positions are relative to the parent, so the middle of the screen is converted into its
    // space. The gift's world height goes along to make a full point, of which just x is kept.
    if (eng::Node* parent = picked->parent())
        middleX =
            parent->convertToNodeSpace({visibleRect_.midX(), MUtils::getWorldPosition(picked).y}).x;
    eng::WeakPtr<KVSkeletonAnimation> ref(picked);
    picked->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, {middleX, picked->positionY()}), eng::CallFunc::create([ref] {
            KVUtils::playParticle("particles/p005.plist", ref.get(), 0, true, true, {0, 0}, 0.8f);
        })));
    // The introduction ran this animation backwards to wrap the gift; run forwards it unwraps it,
    // and the looping idle queued below keeps the contents in view.
    const std::string opening = "ani" + picked->getUserString();
    picked->playAnimation(opening, false);
    Common::sound.play("Common:011");
    picked->runActionDelay(1.0f, [ref] {
        if (KVSkeletonAnimation* g = ref.get())
            SceneParticles::playAt("particles/p007.plist", g, g->getBonePosition("z"), -1);
    });
    picked->addAnimation(opening + "idle", true);

    // The piece is paid at the pick and not when the dialog closes, so it does not depend on the
    // delayed step below. The reset has to come before that step calls finishRoom, which reads the
    // goal anew.
    MUtils::refreshClothPiece(static_cast<MClothPiece>(static_cast<int>(picked->getUserTag())), 1);
    stars_.resetCollected();

    // The dialog may be gone when the delay ends, so it is held weakly and checked before closing.
    eng::WeakPtr<HNModalDialog> dialogRef(dialog);
    auto after = [this, finishAfter, dialogRef] {
        HNModalDialog* d = dialogRef.get();
        if (finishAfter) {
            // The finish may not leave the room (the stage needs more stars):
            // then the reward must not stay open over it.
            if (!finishRoom() && d) d->close(-1);
            return;
        }
        Common::sound.play("Common:close");
        if (d) d->close(-1);
    };
    if (layout)
        layout->runActionDelay(kAfterPick, after);
    else
        picked->runActionDelay(kAfterPick, after);
}
