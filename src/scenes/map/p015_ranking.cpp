// The map: the school ranking and a girl's look.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "data/message_template.h"
#include "data/votes_template.h"
#include "engine/actions.h"
#include "engine/label.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils.h"
#include "scenes/map/p015.h"
#include "shell/scene_particles.h"

#include <algorithm>

namespace {

// The layout names its rows by rank, "1" to "20".
constexpr int kRows = 20;
// The picture variants of a row, passed to newImageFilePath: this one for the heroine, the next
// for the other girls.
constexpr const char* kHeroineRow = "002";
constexpr const char* kGirlRow = "001";

// Can give null for an id without a votes row, so callers check before reading it.
const VotesTemplate* votesRow(const std::string& id) {
    return ConfigDataTemplate<VotesTemplate>::Tem(id);
}

// The closing handler of a dialog's "close" (tag 3103), which also runs `then`.
void wireClose(KVLayerJson* layout, HNModalDialog* dialog, std::function<void()> then) {
    KVBase* close = layout->getSubBase("close");
    if (!close) return;
    close->nodeInstance()->setTag(HNToolbar::kTagBack);
    eng::WeakPtr<HNModalDialog> weak(dialog);
    close->setOnClick([weak, then = std::move(then)](eng::Node*, KVTouchEvent*) {
        HNModalDialog* d = weak.get();
        // One close: the dialog refuses a second one, and so does this.
        if (!d || !d->isShowing() || !d->getContent()->isEnabled()) return;
        Common::sound.play("Common:close");
        d->close(-1);
        // Runs only after the guard above has passed, so a repeated tap does not start the
        // follow-up twice.
        if (then) then();
    });
}

} // namespace

// Fills the rows in rank order and opens the ranking. The map's flow goes on from here:
// checkCharmsUp runs when the player closes the dialog, or at once when there is no layout to
// show.
HNModalDialog* P015::showRankList() {
    KVUtils::hideAds();
    KVLayerJson* layout = centredLayout(kRankingFile);
    if (!layout) {
        checkCharmsUp();
        return nullptr;
    }
    KVScrollLayer* list = layout->getSubScrollLayer("fansScrollView");
    eng::WeakPtr<KVScrollLayer> weakList(list);
    const std::vector<std::string> girls = MUtils::getNPCList();
    // Stops at the shorter of the two: with 12 girls, rows 13 to 20 keep what the layout gave
    // them.
    for (int rank = 1; rank <= kRows && rank <= static_cast<int>(girls.size()); ++rank) {
        KVSprite* row = layout->getSubSprite(std::to_string(rank));
        if (!row) continue;
        const std::string& id = girls[static_cast<size_t>(rank - 1)];
        const bool heroine = id == MUtils::kTinaId;
        row->setUserString(id);
        // The heroine's row is drawn differently.
        const std::string picture =
            MUtils::newImageFilePath(row->getSpriteFileName(), heroine ? kHeroineRow : kGirlRow);
        if (picture != row->getSpriteFileName()) row->loadSpriteTexture(picture, false);
        if (auto* look = dynamic_cast<KVSprite*>(row->childByName("showDress"))) {
            // Lets a drag that begins on this picture scroll the list; the test below decides
            // whether the touch may count as a tap.
            look->setTouchSwallowsTouches(false);
            look->setOnTouchAble([weakList](eng::Node*, KVTouchEvent* event) {
                return MUtils::isScrollTouchEnabel(weakList.get(), event);
            });
            // The id is captured by value, because the list of girls it refers to ends with this
            // method.
            look->setOnClick([this, id](eng::Node*, KVTouchEvent*) {
                Common::sound.play("Common:button02");
                showRankDress(id);
            });
        }
        // The heroine's fans come from the running count, the others' from the template. A girl
        // without a votes row gets an empty name and 0 fans.
        const VotesTemplate* votes = votesRow(id);
        if (auto* name = dynamic_cast<eng::Label*>(row->childByName("Text_name")))
            name->setString(votes ? MessageTemplate::text("npc:" + votes->name) : std::string());
        if (auto* fans = dynamic_cast<eng::Label*>(row->childByName("Text_fans")))
            fans->setString(std::to_string(heroine ? MUtils::s_tinaVotes
                                           : votes ? votes->votes
                                                   : 0));
        // Records the row's home, which onRankingShown needs to swap two rows and slide them back.
        row->saveCurrentPosition();
    }

    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    wireClose(layout, dialog, [this] {
        showGameAds();
        checkCharmsUp();
    });
    eng::WeakPtr<KVLayerJson> weakLayout(layout);
    // Scrolling and the rank change wait until the dialog has been shown, so the player sees them.
    dialog->setOnDialogShown([this, weakLayout](HNModalDialog*) {
        if (KVLayerJson* l = weakLayout.get()) onRankingShown(l);
    });
    addChild(dialog, kRankingZOrder);
    dialog->show(HNModalDialogAnimationTypeBounce);
    Common::sound.play("Common:popup");
    return dialog;
}

// Scrolls to the heroine's row and, once after each rise, plays her change of rank.
void P015::onRankingShown(KVLayerJson* layout) {
    KVScrollLayer* list = layout->getSubScrollLayer("fansScrollView");
    const std::vector<std::string> girls = MUtils::getNPCList();
    const auto rankOf = [&girls](const std::string& id) {
        auto it = std::find(girls.begin(), girls.end(), id);
        // Ranks start at 1, so 0 means not in the list; rows are filled from 1, and without a row
        // the scrolling is skipped.
        return it == girls.end() ? 0 : static_cast<int>(it - girls.begin()) + 1;
    };
    KVSprite* heroine = layout->getSubSprite(std::to_string(rankOf(MUtils::kTinaId)));
    // Her row in the middle of the list, as far as the list goes.
    if (list && heroine) {
        const eng::Vec2 first = list->getFirstPagePosition();
        const eng::Vec2 last = list->getLastPagePosition();
        const float view = list->getScrollRect().size.height;
        // Solves for the list position that puts the row at half the view's height. With first.y
        // 0, a view of 600 and a row at -900, y is 0 + 300 + 900 = 1200; if last.y is 1000, the
        // clamp stops it there.
        float y = first.y + view / 2 - heroine->positionY();
        // std::clamp needs its lower bound first, so the two ends are sorted instead of assuming
        // which is greater.
        y = std::clamp(y, std::min(first.y, last.y), std::max(first.y, last.y));
        list->runAction(eng::MoveTo::create(0.2f, {list->positionX(), y}));
    }
    if (!MUtils::s_bIsRankUp) return;
    // Cleared before the rows are looked up, so the rise is used up even if one is missing.
    MUtils::s_bIsRankUp = false;
    KVSprite* before = layout->getSubSprite(std::to_string(MUtils::s_tinaRankBefore));
    // The rows are already filled in the new order, so this one is hers.
    KVSprite* after = layout->getSubSprite(std::to_string(MUtils::s_tinaRankAfter));
    if (!before || !after || before == after) return;
    // She starts in her old row and the girl now in that row in hers; both slide home.
    after->setPosition(before->getSavedPosition());
    before->setPosition(after->getSavedPosition());
    Common::sound.play("Match:003");
    eng::WeakPtr<KVSprite> weakAfter(after), weakBefore(before);
    // The half second lets the player see the old order before the rows slide.
    layout->runActionDelay(0.5f, [weakAfter, weakBefore] {
        KVSprite* her = weakAfter.get();
        KVSprite* other = weakBefore.get();
        if (other) other->runAction(eng::MoveTo::create(0.3f, other->getSavedPosition()));
        if (!her) return;
        her->runAction(eng::MoveTo::create(0.3f, her->getSavedPosition()));
        SceneParticles::playCentred("particles/rank_001.plist", her, 100);
        Common::sound.play("Common:004");
    });
}

// Opens a girl's picture above the ranking, which stays open beneath it. If no picture can be
// found, the layout's own one remains.
HNModalDialog* P015::showRankDress(const std::string& id) {
    KVLayerJson* layout = centredLayout(kRankDressFile);
    if (!layout) return nullptr;
    if (KVSprite* picture = layout->getSubSprite("pic")) {
        if (id == MUtils::kTinaId) {
            // Her portrait from her last match; before the first there is none.
            const std::string portrait = KVUtils::pathInTemporaryFolder(kPortraitFile);
            if (!portrait.empty() && KVUtils::fileExists(portrait)) {
                picture->loadSpriteTexture(portrait, false);
                // Read after the new texture is loaded, so that it is the portrait's width.
                const float width = picture->contentSize().width;
                const eng::Node* parent = picture->parent();
                if (width > 0 && parent)
                    picture->setScale(parent->contentSize().width / width * 1.1f);
            }
        } else if (const VotesTemplate* votes = votesRow(id); votes && !votes->rankImage.empty()) {
            picture->loadSpriteTexture(votes->rankImage, false);
        }
    }
    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    // No follow-up here: closing the picture just returns to the ranking, whose own close moves
    // the map on.
    wireClose(layout, dialog, {});
    addChild(dialog, kRankDressZOrder);
    dialog->show(HNModalDialogAnimationTypeBounce);
    Common::sound.play("Common:popup");
    return dialog;
}
