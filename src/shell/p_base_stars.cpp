// The scene base's rewards while the player works: stars flying to the star
// bar, the gift filling, the charm hearts and level-ups, and the finish step.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils.h"
#include "shell/finish_step.h"
#include "shell/loading.h"
#include "shell/p_base.h"
#include "shell/room_rules.h"
#include "shell/scene_particles.h"

#include <string>

namespace {

// An action that plays a sound key when it runs.
eng::CallFunc* playSound(const char* key) {
    // The lambda keeps the bare pointer until the action runs, so the key must outlive this call;
    // string literals do.
    return eng::CallFunc::create([key] { Common::sound.play(key); });
}

// A uniform integer in [0, n) minus an offset, from the game's generator.
float randomOffset(int n, int minus) {
    // randomOffset(200, 100) gives -100 to 99. A negative minus adds: randomOffset(50, -50) gives
    // 50 to 99.
    return static_cast<float>(KVUtils::randomInt(n) - minus);
}

// Runs `step` on the node after `delay` seconds, or at once.
void afterDelay(eng::Node* node, float delay, std::function<void()> step) {
    // A delay of zero or less runs the step before this function returns, so a caller must have
    // everything the step uses ready beforehand.
    if (delay > 0)
        node->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                              eng::CallFunc::create(std::move(step))));
    else
        step();
}

} // namespace

// The totals are updated at once and the bars catch up after delay. If stars_ refuses the count,
// nothing is added or shown; otherwise refreshStars is given the count times the room's factor, so
// 2 stars at a factor of 3 are passed on as 6.
void PBase::collectStars(int count, float delay) {
    if (!stars_.collect(count)) return;
    const int starsBefore = MUtils::s_galaStars;
    const int total = MUtils::refreshStars(count * RoomRules::starFactor(getGameNumber()));
    const int giftPercent = stars_.giftPercent();

    eng::ProgressTimer* loveBar = loveBar_.get();
    // The old total is tested, so the star that fills the bar still gets its flight. With the bar
    // full beforehand, just the gift part below runs.
    if (loveBar && starsBefore < MUtils::kMaxStars) {
        const eng::Size size = loveBar->contentSize();
        eng::Node* glow = loveBar->childByName("particle");
        if (!glow) {
            // Named, so the next star reuses it.
            glow = eng::Node::create();
            loveBar->addChild(glow, 0, "particle");
        }
        // The glow starts at the bar's present edge and later slides to the new one: on a bar 200
        // wide going from 40 to 60 percent, from x 80 to x 120.
        glow->setPosition(size.width * loveBar->percentage() / 100, size.height / 2);
        const eng::Vec2 target{size.width * total / 100, size.height / 2};

        KVLayerJson* loveLayer = loveBarLayer_.get();
        KVSprite* icon = loveLayer ? loveLayer->getSubSprite("love") : nullptr;
        KVBase* heart = icon ? icon->cloneToNode(uiLayer_.get(), kUiZOrder) : nullptr;
        if (heart) {
            eng::Node* node = heart->nodeInstance();
            const eng::Vec2 iconAt = positionInUILayer(icon);
            const eng::Vec2 start{winSize_.width / 2 + randomOffset(200, 100),
                                  winSize_.height / 2 + randomOffset(200, 100)};
            node->setPosition(start);
            node->setScale(0);
            eng::BezierConfig path;
            path.controlPoint1 = start + eng::Vec2{randomOffset(50, -50), randomOffset(100, 50)};
            path.controlPoint2 = iconAt + eng::Vec2{randomOffset(200, 100), randomOffset(100, 50)};
            path.endPosition = iconAt;
            // The heart waits out delay at scale 0, pops up in 0.3 seconds and flies for 0.5.
            // Those two make up the 0.8 added to delay below, so they have to change together.
            node->runAction(eng::Sequence::create(
                eng::DelayTime::create(delay),
                eng::EaseAction::create(eng::ScaleTo::create(0.3f, 1.0f), eng::Easing::BackOut),
                playSound("Common:charisma_03"), eng::BezierTo::create(0.5f, path),
                playSound("Common:016"), eng::FadeOut::create(0.2f), eng::RemoveSelf::create()));
            // The bar fills when the heart arrives.
            delay += 0.8f;
        }

        // The step may run later, so the nodes are held weakly and the total by value; a further
        // star in the meantime does not alter this step's target.
        eng::WeakPtr<eng::Node> glowRef(glow);
        eng::WeakPtr<eng::ProgressTimer> barRef(loveBar);
        afterDelay(loveBar, delay, [glowRef, barRef, target, total] {
            eng::ProgressTimer* bar = barRef.get();
            if (!bar) return;
            if (eng::Node* g = glowRef.get()) {
                SceneParticles::playAt("particles/p002.plist", g, {0, 0});
                g->runAction(eng::MoveTo::create(0.2f, target));
            }
            if (total == MUtils::kMaxStars)
                SceneParticles::playCentred("particles/p009_002.plist", bar);
            bar->runAction(eng::ProgressTo::create(0.2f, static_cast<float>(total)));
        });
    }

    if (eng::ProgressTimer* giftBar = giftBar_.get()) {
        const eng::Size size = giftBar->contentSize();
        const eng::Vec2 point =
            StarCollection::giftPoint({size.width / 2, size.height / 2}, float(giftPercent));
        eng::WeakPtr<eng::ProgressTimer> barRef(giftBar);
        afterDelay(giftBar, delay, [barRef, point, giftPercent] {
            eng::ProgressTimer* bar = barRef.get();
            if (!bar) return;
            if (giftPercent < 100)
                SceneParticles::playAt("particles/p001.plist", bar, point);
            else
                SceneParticles::playCentred("particles/p009_001.plist", bar);
            bar->runAction(eng::ProgressTo::create(0.2f, static_cast<float>(giftPercent)));
        });
    }
}

// With show false the charms are merely noted in s_lastGetCharms; level and bar stay as they are.
// With it true they are counted at once, and hearts, bar and level-up follow as animation. Without
// a charm bar the counting still happens, but neither the hearts nor the new-friend dialog appear.
void PBase::addLove(int charms, bool show) {
    if (!show) {
        MUtils::s_lastGetCharms = charms;
        return;
    }
    const int oldLevel = MUtils::s_galaCharmsLevel;
    MUtils::refreshCharms(charms);
    const int newLevel = MUtils::s_galaCharmsLevel;

    eng::ProgressTimer* bar = charmBar_.get();
    if (!bar) return;
    float barDelay = 0;
    auto* barLayer = dynamic_cast<KVLayerJson*>(bar->parent());
    KVSprite* icon = barLayer ? barLayer->getSubSprite("love") : nullptr;
    if (!icon && bar->parent()) icon = bar->parent()->childByName<KVSprite>("love");
    if (icon) {
        const eng::Vec2 iconAt = positionInUILayer(icon);
        const float iconScale = icon->scale();
        for (int i = 0; i < 3; ++i) {
            KVBase* heart = icon->cloneToNode(uiLayer_.get(), kUiZOrder);
            if (!heart) continue;
            eng::Node* node = heart->nodeInstance();
            node->setPosition(winSize_.width / 2 + 90.0f * i - 90.0f, winSize_.height / 2);
            node->setScale(0);
            node->setVisible(false);
            // Heart i starts at 0.3 * i, pops up for 0.3 seconds and flies for 0.2, so the three
            // arrive at 0.5, 0.8 and 1.1 seconds. The bar's delay of 1.0 lets it start as the last
            // one comes in.
            std::vector<eng::FiniteTimeAction*> steps = {
                eng::DelayTime::create(0.3f * i), eng::Show::create(),
                eng::EaseAction::create(eng::ScaleTo::create(0.3f, 1.0f), eng::Easing::BackOut)};
            if (i == 0) steps.push_back(playSound("Common:charisma_03"));
            steps.push_back(eng::Spawn::create(eng::MoveTo::create(0.2f, iconAt),
                                               eng::ScaleTo::create(0.2f, iconScale)));
            steps.push_back(playSound("Common:charisma_02"));
            steps.push_back(eng::FadeOut::create(0.2f));
            steps.push_back(eng::RemoveSelf::create());
            node->runAction(eng::Sequence::create(steps));
        }
        barDelay = 1.0f;
    }

    std::vector<eng::FiniteTimeAction*> steps;
    if (barDelay > 0) steps.push_back(eng::DelayTime::create(barDelay));
    // On a level-up the bar fills to 100, the callback empties it, and the last step fills it to
    // the new progress, say 30. Without the reset to 0 it would run backwards from 100. A gain of
    // several levels still fills it once and shows one dialog, for the final level.
    if (newLevel > oldLevel) {
        steps.push_back(eng::ProgressTo::create(0.5f, 100));
        steps.push_back(eng::CallFunc::create([this, newLevel] {
            eng::Label* level = levelLabel_.get();
            if (level && level->parent())
                SceneParticles::playCentred("particles/love_001.plist", level->parent(), 100);
            if (level) level->setString(std::to_string(newLevel));
            if (eng::ProgressTimer* charm = charmBar_.get()) charm->setPercentage(0);
            showGotFriend(newLevel);
        }));
    }
    steps.push_back(eng::ProgressTo::create(0.5f, MUtils::getCharmProgress()));
    bar->runAction(eng::Sequence::create(steps));
}

void PBase::doFinishEvent() {
    finishRoom();
}

// Returns true when a scene change is under way. False covers a dialog being opened and a failed
// change. The reward dialog calls this again after the pick and uses the result to decide whether
// it must close itself.
bool PBase::finishRoom() {
    FinishState state;
    state.giftFull = stars_.isGoalReached();
    state.taskRun = sceneParam_ != nullptr;
    state.firstPassage = MUtils::isFirstTips(kFirstPassageTips);
    state.stars = MUtils::s_galaStars;
    switch (decideFinish(state)) {
    case FinishStep::OpenReward:
        showRewardDialog(true);
        return false;
    case FinishStep::StarsNotEnough:
        showStarsNotEnough();
        return false;
    case FinishStep::StageFirstFree:
    case FinishStep::StagePaid:
        break;
    case FinishStep::Map:
        addLove(kFinishCharms, false);
        Common::sound.play("Common:button02");
        KVUtils::showChartboost(3);
        return Loading::gotoScene(kGameMap, nullptr);
    }
    Common::sound.play("Common:button02");
    // The passage is paid for (or the free one used up) only when the change
    // is under way, so a stage that cannot be reached costs nothing.
    if (!Loading::gotoScene(kGameStage, nullptr)) return false;
    // state has not changed since the switch, so asking decideFinish again tells the free passage
    // from the paid one.
    if (decideFinish(state) == FinishStep::StageFirstFree)
        MUtils::setFirstTips(kFirstPassageTips, false);
    else
        MUtils::refreshStars(-kStagePrice);
    return true;
}
