// The map: the heroine's photo blog, a view of the in-game album.
#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/message_template.h"
#include "data/store_settings.h"
#include "engine/color_layer.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_scroll_item.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils.h"
#include "scenes/map/p015.h"
#include "shell/loading.h"
#include "shell/snapshot_flow.h"

namespace {

// The heart picture for a liked photo. makeBlogEntry picks one of the two from the album's flag,
// and onBlogAction swaps them on a tap.
constexpr const char* kLiked = "game/08_ui/08_phone/photo/support002.png";
constexpr const char* kNotLiked = "game/08_ui/08_phone/photo/support001.png";
constexpr const char* kAlbumName = "GalaNight";
constexpr float kRemoveSeconds = 0.3f;

// The album entry of that photo now (entries shift as photos go), or -1.
int albumIndexOf(const std::string& photo) {
    // Searches by name from the front, so the first entry wins if two share a name. The result
    // holds only until the album next changes, so callers ask again instead of keeping it.
    for (int i = 0; i < MUtils::getLocalPhotosSize(); ++i)
        if (const MLocalPhotoInfo* info = MUtils::getLocalPhotoInfo(i); info && info->name == photo)
            return i;
    return -1;
}

// The anchor settings go over with the position, because the same position means another place
// under another anchor. The name matters too: onBlogAction chooses its action by it, and showLikes
// finds its label by it.
void copyPlacement(const eng::Node& from, eng::Node& to) {
    to.setIgnoreAnchorPointForPosition(from.isIgnoreAnchorPointForPosition());
    to.setAnchorPoint(from.anchorPoint());
    to.setPosition(from.position());
    to.setScaleX(from.scaleX());
    to.setScaleY(from.scaleY());
    to.setName(from.name());
}

eng::Label* copyLabel(const eng::Label& from, const std::string& text) {
    // Only the look of the text is taken over here; place, scale and name come later from
    // copyPlacement.
    eng::Label* label = eng::Label::createWithSystemFont(
        text, from.systemFontName(), from.renderingFontSize(), from.dimensions(),
        from.horizontalAlignment(), from.verticalAlignment());
    if (!label) return nullptr;
    label->setTextColor(from.textColor());
    // Lets a line break inside a run of text that has no spaces.
    label->setLineBreakWithoutSpace(true);
    return label;
}

// The like count shown under the photo (when the template has a place for it).
void showLikes(KVLayer* entry) {
    // The count lives in the entry's user tag, a float, and is cast so that the label shows a
    // whole number.
    if (auto* likes = dynamic_cast<eng::Label*>(entry->childByName("Text_like")))
        likes->setString(std::to_string(static_cast<int>(entry->getUserTag())));
}

} // namespace

std::string P015::nextBlogComment() {
    // The comment shown last is left out of the draw, so neighbouring entries differ. The last
    // index is static, so this also holds when the blog is closed and opened again.
    const int index = MUtils::randomIntExcept(kCommentCount, s_lastBlogComment, -1);
    s_lastBlogComment = index;
    // Indices start at 0 but the text keys at 1: index 0 asks for comment 1 and index 4 for
    // comment 5.
    return KVUtils::stringAddInt("blog:comment_", index + 1, 3);
}

// Fills the blog layout and opens it as a dialog. The layout's "defaultLayer" serves as a pattern:
// each photo gets a copy of it in a new scroll list, and the pattern itself is then hidden.
// Returns null when the layout or the dialog cannot be made.
HNModalDialog* P015::showBlog() {
    KVUtils::hideAds();
    KVLayerJson* layout = centredLayout(kBlogFile);
    if (!layout) return nullptr;
    const int photos = MUtils::getLocalPhotosSize();
    KVLayer* entryTemplate = layout->getSubLayer("defaultLayer");
    KVLayer* noPicture = layout->getSubLayer("noPicLayer");
    // Kept for deleteBlogEntry, which shows this layer when the last photo goes.
    blogNoPicture_ = noPicture;
    if (entryTemplate) entryTemplate->setVisible(photos > 0);
    if (noPicture) noPicture->setVisible(photos == 0);
    if (KVBase* camera = layout->getSubBase("camera"))
        camera->setOnClick([camera](eng::Node*, KVTouchEvent*) {
            camera->setEnabled(false); // one change of scene
            Common::sound.play("Common:button");
            Loading::gotoScene(kGameDressUp, nullptr);
        });

    if (photos > 0 && entryTemplate) {
        // Newest first, over the template's place and a little below it.
        KVScrollLayer::ItemList items;
        const eng::Size size = entryTemplate->contentSize();
        for (int i = 0; i < photos; ++i) {
            // Counts down from the end of the album: with 3 photos, i = 0, 1, 2 reads entries 2,
            // 1, 0.
            const MLocalPhotoInfo* info = MUtils::getLocalPhotoInfo(photos - 1 - i);
            if (!info) continue;
            if (KVLayer* entry = makeBlogEntry(layout, entryTemplate, info->name))
                items.push_back(KVScrollItem::create(entry, size.width, size.height));
        }
        // The bounding box is in the coordinates of the template's parent, so the list must be
        // added to that same parent below.
        eng::Rect view = entryTemplate->boundingBox();
        // Lowering the origin and adding the same amount to the height keeps the top edge still: y
        // 100 and height 600 become 48 and 652, and the top stays at 700.
        view.origin.y -= kBlogListExtra;
        view.size.height += kBlogListExtra;
        KVVScrollLayer* list = KVVScrollLayer::create();
        if (list && list->initWithItems(items, view, std::nullopt, false, 255,
                                        eng::Color3B::white(), false)) {
            list->setName("blogList");
            entryTemplate->parent()->addChild(list, entryTemplate->localZOrder());
            blogList_ = list;
        }
        entryTemplate->setVisible(false);
    }
    if (eng::Label* fans = layout->getSubLabel("Text_fans"))
        fans->setString(std::to_string(MUtils::s_tinaVotes));

    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    if (KVBase* close = layout->getSubBase("close")) {
        close->nodeInstance()->setTag(HNToolbar::kTagBack);
        // Weak, so that the button's handler does not itself keep the dialog alive.
        eng::WeakPtr<HNModalDialog> weak(dialog);
        close->setOnClick([this, weak](eng::Node*, KVTouchEvent*) {
            Common::sound.play("Common:close");
            if (HNModalDialog* d = weak.get()) d->close(-1);
            // The phone becomes usable again only from this handler, so another way of closing the
            // blog would have to do the same.
            if (KVButton* phone = phone_.get()) {
                phone->setEnabled(true);
                phone->runActionFadeIn(0.2f);
            }
            showGameAds();
        });
    }
    addChild(dialog, kBlogZOrder);
    dialog->show(HNModalDialogAnimationTypeBounce);
    return dialog;
}

// Builds one row by copying the template's children. Sprites become buttons, labels keep their
// style, and plain layers are rebuilt with their clip area and either the photo or the background
// colour. A child of another type is left out.
KVLayer* P015::makeBlogEntry(KVLayer* layout, KVLayer* entryTemplate, const std::string& photo) {
    (void)layout;
    KVLayer* entry = KVLayer::create();
    if (!entry) return nullptr;
    entry->setContentSize(entryTemplate->contentSize());
    // The photo's name is the row's identity. Like, share, download and delete all start from it,
    // since an index would go stale after a deletion.
    entry->setUserString(photo);
    // A made-up number of likes that is not stored with the photo, so it is drawn anew each time
    // the blog is built.
    entry->setUserTag(static_cast<float>(50 + KVUtils::randomInt(1000)));
    const int album = albumIndexOf(photo);
    const MLocalPhotoInfo* info = MUtils::getLocalPhotoInfo(album);
    const bool liked = info && info->liked;
    eng::WeakPtr<KVLayer> weakEntry(entry);

    for (const auto& child : entryTemplate->children()) {
        eng::Node* copy = nullptr;
        if (auto* sprite = dynamic_cast<KVSprite*>(child.get())) {
            // Only the heart depends on the photo; other sprites use the template's own picture
            // file.
            const bool like = sprite->name() == "like";
            KVSprite* made =
                KVSprite::create(like ? (liked ? kLiked : kNotLiked) : sprite->getSpriteFileName());
            if (!made) continue;
            // The frame is decoration and gets no touch handlers.
            if (sprite->name() != "picFrame") {
                // The touch is passed on so that a drag starting on a button can still scroll the
                // list.
                made->setTouchSwallowsTouches(false);
                made->setOnTouchAble([this](eng::Node*, KVTouchEvent* event) {
                    // The list is looked up when the touch comes, because blogList_ is set only
                    // after the entries have been built.
                    return MUtils::isScrollTouchEnabel(blogList_.get(), event);
                });
                // The handler belongs to a child of the entry, so a strong reference here would
                // make the entry keep itself alive.
                made->setOnClick([this, weakEntry](eng::Node* node, KVTouchEvent*) {
                    if (KVLayer* e = weakEntry.get()) onBlogAction(node, e);
                });
            }
            copy = made;
        } else if (auto* label = dynamic_cast<eng::Label*>(child.get())) {
            const bool comment = label->name() == "Text_comment";
            eng::Label* made = copyLabel(*label, comment ? MessageTemplate::text(nextBlogComment())
                                                         : label->string());
            if (!made) continue;
            copy = made;
        } else if (auto* area = dynamic_cast<KVLayer*>(child.get())) {
            KVLayer* made = KVLayer::create();
            if (!made) continue;
            made->setContentSize(area->contentSize());
            if (area->isClipAreaEnabled())
                made->setClipArea(area->getClipArea(), area->isClipInParentSpace());
            if (area->name() == "picArea") {
                // A photo whose file cannot be read leaves the area empty.
                const std::string file = MUtils::getLocalPhotoPath(photo);
                KVSprite* image =
                    !file.empty() && KVUtils::fileExists(file) ? KVSprite::create(file) : nullptr;
                if (image && image->contentSize().width > 0) {
                    const eng::Size frame = area->contentSize();
                    // Fits the photo to the area's width, and the height follows: a photo 600 wide
                    // in an area 300 wide gets scale 0.5. The width check above keeps this from
                    // dividing by zero.
                    image->setScale(frame.width / image->contentSize().width);
                    image->setAnchorPoint({0.5f, 0.5f});
                    image->setPosition(frame.width / 2, frame.height / 2);
                    made->addChild(image, 0, "image");
                }
            } else if (area->hasProtectedNode()) {
                // The background colour sits under the protected node, so it is fetched there by
                // its tag and rebuilt under the copy's protected node with the same tag.
                if (auto* colour = dynamic_cast<eng::ColorLayer*>(
                        area->getProtectedNode()->childByTag(KVLayerJson::kBackgroundTag))) {
                    eng::ColorLayer* background = eng::ColorLayer::create(
                        {colour->color(), colour->opacity()}, colour->contentSize().width,
                        colour->contentSize().height);
                    if (background) {
                        background->setIgnoreAnchorPointForPosition(false);
                        background->setAnchorPoint(colour->anchorPoint());
                        background->setPosition(colour->position());
                        made->getProtectedNode()->addChild(background, 0,
                                                           KVLayerJson::kBackgroundTag);
                    }
                }
            }
            copy = made;
        }
        if (!copy) continue;
        // Placement comes before the label limit, since it would otherwise overwrite any scale the
        // limit sets.
        copyPlacement(*child, *copy);
        if (auto* label = dynamic_cast<eng::Label*>(copy))
            MUtils::setLabelLimit(label, kBlogLabelLimit, 0);
        entry->addChild(copy, child->localZOrder());
    }
    // Must follow the loop: the label is found by name among the children just added.
    showLikes(entry);
    return entry;
}

// Runs the action named by the tapped sprite; a sprite with another name does nothing.
void P015::onBlogAction(eng::Node* sprite, KVLayer* entry) {
    const std::string& action = sprite->name();
    const std::string photo = entry->getUserString();
    const std::string file = MUtils::getLocalPhotoPath(photo);
    if (action == "like") {
        Common::sound.play("Common:like");
        MLocalPhotoInfo* info = MUtils::getLocalPhotoInfo(albumIndexOf(photo));
        if (!info) return;
        // Changes the album's own record, so the next build of the blog reads the new state.
        info->liked = !info->liked;
        if (auto* heart = dynamic_cast<KVSprite*>(sprite))
            heart->loadSpriteTexture(info->liked ? kLiked : kNotLiked, false);
        // The count moves with the flag: 120 becomes 121 on a like and 120 again when it is taken
        // back.
        entry->setUserTag(entry->getUserTag() + (info->liked ? 1.0f : -1.0f));
        showLikes(entry);
    } else if (action == "share") {
        Common::sound.play("Common:button");
        const std::string* account = StoreSettings::build().find(
            SnapshotFlow::kShareAccountSetting,
            ConfigLanguageSetting::instance()->getCurLanguageName());
        // Without an account set for the current language, an empty one is passed.
        KVUtils::sharePhoto(file, "", account ? *account : std::string());
    } else if (action == "download") {
        if (!KVUtils::canClick("photos", 2000)) return;
        Common::sound.play("Common:button");
        // The save takes the last screenshot, so the photo is first loaded as that; if this fails,
        // nothing is saved.
        if (KVUtils::captureScreenFromFile(file))
            KVUtils::saveLastScreenShotToSystemAlbum(kAlbumName, true, false);
    } else if (action == "delete") {
        Common::sound.play("Common:001");
        deleteBlogEntry(entry);
    }
}

// The photo leaves the album first, then its file is removed, and last its row leaves the list.
// The first two happen even when the list is already gone.
void P015::deleteBlogEntry(KVLayer* entry) {
    // The photo the entry shows, whatever was deleted before it: the album
    // is searched by its name now, not by where it stood when the list was made.
    const std::string photo = entry->getUserString();
    const int index = albumIndexOf(photo);
    if (index >= 0) {
        // The album gives back the name it removed, and the file's path is built from that name.
        const std::string removed = MUtils::removeLocalPhoto(index);
        const std::string file = MUtils::getLocalPhotoPath(removed);
        if (!file.empty()) eng::FileUtils::instance().removeFile(file);
    }
    // Switched off at once, so the row takes no second tap while it waits to be removed.
    entry->setEnabled(false, true);
    KVVScrollLayer* list = blogList_.get();
    if (!list) return;
    // Out of the list once the touch that asked for it is over.
    eng::WeakPtr<KVLayer> weakEntry(entry);
    eng::WeakPtr<KVVScrollLayer> weakList(list);
    list->runActionDelay(0, [this, weakEntry, weakList] {
        KVVScrollLayer* l = weakList.get();
        KVLayer* e = weakEntry.get();
        // Checked again, because the dialog may have closed since the delay was set.
        if (!l || !e) return;
        l->removeItem(static_cast<eng::Node*>(e), kRemoveSeconds, true, [this](KVScrollLayer* s) {
            // The list stays while it still has rows; after the last one the "no picture" layer
            // takes its place.
            if (s->getItemCount() > 0) return;
            s->setVisible(false);
            if (KVLayer* empty = blogNoPicture_.get()) empty->setVisible(true);
        });
    });
}
