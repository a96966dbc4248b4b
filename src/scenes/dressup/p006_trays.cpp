// The wardrobe's bars and trays: the main bar's doors, the item bar's back buttons, the tabs,
// the trays with their first-show glide, the glow behind the worn item and the badges of the
// tailored garments.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "framework/kv_layer_json.h"
#include "platform/kv_utils.h"
#include "scenes/dressup/p006.h"

#include <string>

namespace {

// Lets moveBar stop its own earlier move without touching other actions of the bar.
constexpr int kBarMoveTag = 6006;
constexpr float kPressSeconds = 0.1f;
constexpr float kPressedScale = 0.95f;
// The first showing waits a little longer than asked, for the bar to arrive.
constexpr float kFirstShowExtraDelay = 0.2f;

// The normal and selected pictures of a tab or back button: its own file ending in "001" and
// "002" instead of its last three characters.
void setPressedPictures(KVSprite* sprite) {
    const std::string file = sprite->getSpriteFileName();
    sprite->setNormalFileName(MUtils::newImageFilePath(file, "001"));
    sprite->setSelectedFileName(MUtils::newImageFilePath(file, "002"));
}

// Stopping the actions first ends the growth left from an earlier release, which would otherwise
// pull against the shrinking.
void pressDown(eng::Node* node) {
    node->stopAllActions();
    node->runAction(eng::ScaleTo::create(kPressSeconds, kPressedScale));
}

void pressUp(eng::Node* node) {
    node->runAction(eng::ScaleTo::create(kPressSeconds, 1.0f));
}

} // namespace

std::string P006::firstShowKey(const std::string& kind) {
    return Common::getGameName(kGameDressUp) + kind + kScrollSuffix;
}

// Null both while there is no layout and for a kind the layout has no tray for, so callers check
// the result.
KVScrollLayer* P006::getScroll(const std::string& kind) const {
    KVLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubScrollLayer(kind + kScrollSuffix) : nullptr;
}

void P006::moveBar(KVLayer* bar, const eng::Vec2& to) {
    if (!bar) return;
    // Stopping an earlier move also drops its closing setEnabled(true). The new sequence brings
    // its own, so a bar sent elsewhere halfway opens on its final arrival. The action runs on the
    // bar itself, which is why the bare pointer is enough in the callback.
    bar->stopAllActionsByTag(kBarMoveTag);
    bar->setEnabled(false);
    eng::Action* move =
        eng::Sequence::create(eng::MoveTo::create(kBarSeconds, to),
                              eng::CallFunc::create([bar] { bar->setEnabled(true); }));
    move->setTag(kBarMoveTag);
    bar->runAction(move);
}

void P006::initMainButton() {
    KVLayerJson* layout = getSceneLayout();
    bar01_ = layout->getSubLayer("bar01");
    bar02_ = layout->getSubLayer("bar02");
    // The saved positions are the bars' home places. They must be taken before the first move,
    // because both the swap and the way back are worked out from them.
    if (KVLayer* bar = bar01_.get()) bar->saveCurrentPosition();
    if (KVLayer* bar = bar02_.get()) bar->saveCurrentPosition();
    if (!bar01_ || !bar02_)
        ENG_WARN("KVUtils", "%s: %s", "P006::initMainButton", "a bar is missing");

    for (const char* name : {"dressup", "jewelry"}) {
        KVBase* door = layout->getSubBase(name);
        if (!door) continue;
        door->noClickMoveEffect();
        // This question is asked as the touch begins, so it also serves to make the door sink;
        // returning true lets the touch go on to the click.
        door->setOnTouchAble([](eng::Node* node, KVTouchEvent*) {
            pressDown(node);
            return true;
        });
        door->setOnTouchEnded([](eng::Node* node, KVTouchEvent*) { pressUp(node); });
        const std::string which = name;
        door->setOnClick([this, which](eng::Node*, KVTouchEvent*) { onMainButtonClick(which); });
    }

    for (const std::string& kind : MUtils::getGarmentKinds())
        initScroll(kind);

    for (int page = 1; page <= 2; ++page) {
        // Gives "back01" and "back02"; onBackButtonClick tells the two pages apart by that ending.
        KVSprite* back = layout->getSubSprite(KVUtils::stringAddInt("back", page, 2));
        if (!back) continue;
        back->noClickMoveEffect();
        setPressedPictures(back);
        back->setOnClick([this](eng::Node* node, KVTouchEvent*) {
            onBackButtonClick(dynamic_cast<KVSprite*>(node));
        });
    }
}

void P006::onMainButtonClick(const std::string& name) {
    KVLayer* main = bar01_.get();
    KVLayer* items = bar02_.get();
    // moveBar disables the bar while it slides, so a second tap on a door during those 0.2 seconds
    // changes nothing.
    if (!main || !main->isEnabled()) return;
    KVLayerJson* layout = getSceneLayout();
    eng::Node* clothes = layout->getSubNode("page01");
    eng::Node* jewellery = layout->getSubNode("page02");
    const bool isClothes = name == "dressup";
    // The two pages share the item bar, so one is hidden as the other is shown.
    if (clothes) clothes->setVisible(isClothes);
    if (jewellery) jewellery->setVisible(!isClothes);
    if (isClothes) {
        // Each door opens its page's first kind, hair or tiara. The bar's travel time goes along
        // as the delay, so a first glide starts at 0.2 + 0.2 = 0.4 seconds, after the bar has
        // arrived.
        showScroll(MUtils::kKindHair, kBarSeconds);
    } else {
        showScroll(MUtils::kKindTiara, kBarSeconds);
        layout->playAnimation("ani01To02", true, false);
    }
    Common::sound.play("Common:UI");
    // Without an item bar the main bar stays where it is, rather than leaving with nothing to take
    // its place.
    if (!items) return;
    // The bars trade places: each one goes to the other's saved home, not to where the other
    // happens to be at the moment.
    moveBar(main, items->getSavedPosition());
    moveBar(items, main->getSavedPosition());
}

void P006::onBackButtonClick(KVSprite* button) {
    if (!button) return;
    Common::sound.play("Common:choose03");
    // Undoes "ani01To02", which the jewellery door alone plays, so the clothes page's back button
    // has nothing to reverse.
    if (button->name().ends_with("02")) getSceneLayout()->playAnimation("ani02To01", true, false);
    Common::sound.play("Common:UI");
    // Each bar goes to its own saved home from wherever it is, so going back also works while the
    // bars are still sliding out.
    for (KVLayer* bar : {bar01_.get(), bar02_.get()})
        if (bar) moveBar(bar, bar->getSavedPosition());
}

void P006::initScroll(const std::string& kind) {
    KVLayerJson* layout = getSceneLayout();
    if (KVSprite* tab = layout->getSubSprite(kind)) {
        tab->noClickMoveEffect();
        setPressedPictures(tab);
        // A shown tray's tab takes no touch.
        tab->setOnTouchAble([tab](eng::Node*, KVTouchEvent*) { return !tab->isSelected(); });
        tab->setOnClick([this, kind](eng::Node*, KVTouchEvent*) {
            Common::sound.play("Common:choose03");
            showScroll(kind, 0);
        });
    }
    KVScrollLayer* scroll = getScroll(kind);
    if (!scroll) {
        ENG_WARN("KVUtils", "%s: %s %s", "P006::initScroll", "no tray for", kind.c_str());
        return;
    }
    // onItemClik reads the kind back from here to find the matching id in the model record.
    scroll->setUserString(kind);
    scroll->setScrollFirstLastSpace(0, 10);
    // Held weakly because the thumbnails belong to the tray: a counting reference in their
    // callbacks would make the tray keep itself alive.
    const eng::WeakPtr<KVScrollLayer> tray(scroll);
    for (const auto& item : scroll->getItems()) {
        auto* thumb = dynamic_cast<KVSprite*>(item->getContentNode());
        if (!thumb) continue;
        thumb->noClickMoveEffect();
        thumb->setOnTouchAble([tray](eng::Node* node, KVTouchEvent* event) {
            // The tray is asked before the thumbnail sinks, so a touch it refuses leaves no trace
            // on the picture.
            if (!MUtils::isScrollTouchEnabel(tray.get(), event)) return false;
            pressDown(node);
            return true;
        });
        thumb->setOnTouchEnded([](eng::Node* node, KVTouchEvent*) { pressUp(node); });
        // The light follows the tray's selection and not the touch, so setSelectedItem in
        // onItemClik is enough to move or clear it.
        thumb->setOnSelected([](eng::Node* node, bool selected) { showLight(node, selected); });
        thumb->setOnClick([this, tray](eng::Node* node, KVTouchEvent*) {
            onItemTouch(tray.get(), dynamic_cast<KVSprite*>(node));
        });
    }
}

// The light is made at an item's first selection and from then on shown or hidden, never removed.
// Clearing an item that has had no light creates nothing.
void P006::showLight(eng::Node* item, bool selected) {
    if (!item) return;
    eng::Node* light = item->childByName("light");
    if (!light) {
        if (!selected) return;
        light = KVSprite::create(kLightFile);
        if (!light) return;
        const eng::Size size = item->contentSize();
        // Centred across and 20 above the middle: an item of 100 by 120 gets it at (50, 80). The z
        // order of -1 puts it behind the item's picture.
        light->setPosition(size.width / 2, size.height / 2 + 20);
        item->addChild(light, -1, "light");
    }
    light->setVisible(selected);
}

void P006::showScroll(const std::string& kind, float delay) {
    KVLayerJson* layout = getSceneLayout();
    if (KVSprite* tab = layout->getSubSprite(kind)) tab->setIsSelected(true);
    // Opening the kind that is current already must skip this, or the tab selected just above
    // would be cleared again. At the very first showing there is no earlier tab to clear.
    if (!currentKind_.empty() && currentKind_ != kind)
        if (KVSprite* old = layout->getSubSprite(currentKind_)) old->setIsSelected(false);
    const std::string shown = kind + kScrollSuffix;
    // Goes through the whole layout instead of hiding just the previous tray, so trays that start
    // out visible are hidden at the first showing too. Nodes without the suffix keep their state.
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        const std::string key = layout->getSubKeyByIndex(i);
        if (!key.ends_with(kScrollSuffix)) continue;
        if (eng::Node* node = layout->getSubNodeByIndex(i)) node->setVisible(key == shown);
    }
    // Set even when the tray turns out to be missing, so that it stays in step with the selected
    // tab.
    currentKind_ = kind;

    KVScrollLayer* scroll = getScroll(kind);
    if (!scroll) return;
    // A glide still under way from an earlier showing ends where it is going.
    scroll->stopAllActionsByTag(KVScrollLayer::kScrollActionTag);
    const std::string key = firstShowKey(kind);
    if (!MUtils::isScrollThumbFirstRun(key)) {
        scroll->showPage(0, false, false);
        // If a glide was stopped just above, its closing setEnabled(true) is gone with it. Without
        // this line a tray left in mid-glide and opened again would stay shut.
        scroll->setEnabled(true);
        return;
    }
    // The first showing in the process runs through the whole tray once, to show there is more.
    MUtils::setScrollThumbFirstRun(key, false);
    // The flag is spent by now, so a glide cut short by another showing does not start over.
    scroll->setEnabled(false);
    scroll->setPosition(scroll->getLastPagePosition());
    // From a tab the tray waits 0.2 seconds and glides for 1, so it is shut for 1.2 seconds; from
    // a door, which passes 0.2, for 1.4.
    eng::Action* glide = eng::Sequence::create(
        eng::DelayTime::create(delay + kFirstShowExtraDelay),
        eng::EaseAction::create(
            eng::MoveTo::create(kFirstShowGlideSeconds, scroll->getFirstPagePosition()),
            eng::Easing::SineInOut),
        eng::CallFunc::create([scroll] { scroll->setEnabled(true); }));
    glide->setTag(KVScrollLayer::kScrollActionTag);
    scroll->runAction(glide);
}

// Can be called again and again: the badges are looked up by name before they are added or
// removed, so a repeat changes nothing until a garment is made or touched.
void P006::refreshBadges() {
    for (const std::string& kind : MUtils::getGarmentKinds()) {
        KVScrollLayer* scroll = getScroll(kind);
        if (!scroll) continue;
        for (const auto& entry : scroll->getItems()) {
            auto* item = dynamic_cast<KVSprite*>(entry->getContentNode());
            if (!item) continue;
            const std::string itemKey = kind + ":" + item->name();
            const std::string cloth = MUtils::getDiyClothKey(itemKey);
            // An empty cloth key marks an item the studio does not tailor, which gets no badge.
            if (cloth.empty()) continue;
            const eng::Size size = item->contentSize();
            auto addBadge = [&](const char* file, const char* name, float fx, float fy) {
                KVSprite* badge = KVSprite::create(file);
                if (!badge) return;
                // Places are fractions of the item's size: on an item of 200 by 100 the new badge
                // sits at (100, 15) and the design badge at (130, 20).
                badge->setPosition(size.width * fx, size.height * fy);
                // onItemTouch reads this key back to clear the "new" mark.
                badge->setUserString(itemKey);
                item->addChild(badge, 0, name);
            };
            // Once the garment has been made the design badge goes, which is also what lets
            // onItemTouch put the item on.
            if (MUtils::isGetCloth(cloth)) {
                if (eng::Node* design = item->childByName("diy")) design->removeFromParent();
                if (!item->childByName("new") && MUtils::isNewSprite(itemKey, false))
                    addBadge(kNewBadgeFile, "new", 0.5f, 0.15f);
            } else if (!item->childByName("diy")) {
                addBadge(kDesignBadgeFile, "diy", 0.65f, 0.2f);
            }
        }
    }
}
