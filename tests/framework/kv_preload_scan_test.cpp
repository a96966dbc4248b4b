// What the preload-only reads find in layout files of both generations and in atlases.
#include "framework/kv_preload_info.h"
#include "framework/kv_preload_scan.h"
#include "preload_fixture.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

using Paths = std::vector<std::string>;
using Skeletons = std::map<std::string, std::string, std::less<>>;

// Writes small atlases, layouts and pictures through the fixture, runs the preload scans on them
// and compares the paths they collect with the expected ones. Each scan adds to a
// PreloadJsonResourceInfo, which holds the pictures, the skeletons mapped to their atlases, and
// the nested layouts. Files have to be written before the scan, since a picture name without a
// file behind it is not collected. Atlas text is covered first by itself, because both layout
// formats reach skeleton pictures through it. The sets are sorted, so the expected lists are
// written in alphabetical order.
Paths listOf(const std::set<std::string, std::less<>>& set) {
    return Paths(set.begin(), set.end());
}

class PreloadScanTest : public preloadtest::PreloadTest {
  protected:
    // Scans drop names that have no file, so a test creates the pictures it expects back and also
    // those it expects to be left out for another reason. Without the second group, their absence
    // would prove nothing about the rule under test.
    void pictures(const Paths& names) {
        for (const std::string& name : names)
            writePicture(name);
    }
    // Starts from an empty info on each call, so the results of two layouts in one test never mix.
    // A failed scan is reported with the layout's name and the test carries on; layouts that are
    // meant to fail call scanLayoutFile directly.
    PreloadJsonResourceInfo collect(const std::string& layout) {
        PreloadJsonResourceInfo info(&files);
        EXPECT_TRUE(KVPreloadScan::scanLayoutFile(layout, info)) << layout;
        return info;
    }
};

// ---- atlases ----

TEST_F(PreloadScanTest, AtlasPagesAreTheLinesAfterEmptyLines) {
    pictures({"sp/a.png", "sp/b.png", "sp/c.png"});
    struct Case {
        const char* name;
        std::string text;
        Paths pages;
    };
    // A page name is a line that comes straight after an empty one, joined to the folder given to
    // the scan: "sp/" and "a.png" give "sp/a.png". In the first case "leg" follows a settings
    // line, so it is a region and not a page. With several empty lines in a row, an empty line
    // after another names no page.
    const std::vector<Case> cases = {
        {"two pages, settings and regions between",
         "\na.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nleg\n"
         "  rotate: true\n  xy: 2, 2\n  size: 20, 60\n  index: -1\n\nb.png\nformat: RGBA8888\n",
         {"sp/a.png", "sp/b.png"}},
        {"carriage returns before the line feeds",
         "\r\na.png\r\nformat: RGBA8888\r\n\r\nb.png\r\n",
         {"sp/a.png", "sp/b.png"}},
        {"the first line follows no empty line", "a.png\n\nb.png\n", {"sp/b.png"}},
        {"text after the last line feed is no line", "\na.png\n\nb.png", {"sp/a.png"}},
        {"several empty lines", "\n\n\nc.png\n", {"sp/c.png"}},
        {"a page that is missing", "\na.png\n\nmissing.png\n", {"sp/a.png"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        // Scans add to what the info already holds, so each case needs its own.
        PreloadJsonResourceInfo info(&files);
        KVPreloadScan::scanAtlasText(c.text, "sp/", info);
        EXPECT_EQ(listOf(info.images), c.pages) << c.name;
    }
}

TEST_F(PreloadScanTest, ASkeletonIsRecordedEvenWhenItsAtlasCannotBeRead) {
    pictures({"sp/hero.png"});
    write("sp/hero.atlas", "\nhero.png\nformat: RGBA8888\n");
    // One info goes through all three scans, which shows that results add up and that a later scan
    // does not overwrite an earlier entry.
    PreloadJsonResourceInfo info(&files);
    KVPreloadScan::scanSkeleton("sp/hero.json", "sp/hero.atlas", info);
    {
        // The block limits the capture to this one scan, whose atlas was never written.
        testsupport::LogCapture log;
        KVPreloadScan::scanSkeleton("sp/ghost.json", "sp/ghost.atlas", info);
    }
    // The first atlas recorded for a skeleton is kept.
    KVPreloadScan::scanSkeleton("sp/hero.json", "sp/other.atlas", info);
    EXPECT_EQ(info.skeletons,
              (Skeletons{{"sp/ghost.json", "sp/ghost.atlas"}, {"sp/hero.json", "sp/hero.atlas"}}));
    // Only the first scan found a page: the ghost atlas has no file, and "sp/other.atlas" has none
    // either.
    EXPECT_THAT(listOf(info.images), ElementsAre("sp/hero.png"));
}

// ---- the current format ----

TEST_F(PreloadScanTest, CurrentFormatCollectsEveryKindThatNamesAFile) {
    // Several of these exist only to be left out: e1 to e3 and spine/guide.png sit behind
    // editor-only or layout-only nodes, t3 is in a "Position" timeline, and font.png is named by a
    // text node's font. pics/missing.png and frame_in_a_sheet.png, which the layout also names,
    // are deliberately not created.
    pictures({"pics/bg.png", "pics/a.png", "pics/b.png", "pics/n.png", "pics/p.png", "pics/d.png",
              "fonts/f.png", "pics/e1.png", "pics/e2.png", "pics/e3.png", "pics/e4.png",
              "pics/deep.png", "pics/t1.png", "pics/t2.png", "pics/t3.png", "pics/font.png",
              "spine/hero.png", "spine/hero2.png", "spine/guide.png"});
    write("spine/hero.atlas", "\nhero.png\nformat: RGBA8888\nr\n  xy: 0, 0\n\nhero2.png\n");
    // Readable, with an existing page, so guide.png would turn up if a flagged skeleton were
    // scanned after all.
    write("spine/guide.atlas", "\nguide.png\n");
    // a.png and the hero skeleton are each named by two nodes to check that duplicates merge. e2
    // carries no flag itself and is skipped only because its parent is editor-only, while the
    // editor-only button still yields e4. The font node names fonts/f.fnt, from which fonts/f.png
    // is derived.
    write("ui/main.json", R"({"Content":{"Content":{
      "ObjectData":{"ctype":"LayerObjectData","Name":"root","FileData":{"Path":"pics/bg.png"},
       "Children":[
        {"ctype":"SpriteObjectData","FileData":{"Type":"Normal","Path":"pics/a.png"}},
        {"ctype":"HNSpriteObjectData","FileData":{"Path":"pics/a.png"}},
        {"ctype":"ImageViewObjectData","FileData":{"Path":"pics/b.png"}},
        {"ctype":"PanelObjectData","FileData":{"Path":"pics/missing.png"}},
        {"ctype":"SpriteObjectData","FileData":{"Path":""}},
        {"ctype":"ButtonObjectData","NormalFileData":{"Path":"pics/n.png"},
         "PressedFileData":{"Path":"pics/p.png"},"DisabledFileData":{"Path":"pics/d.png"}},
        {"ctype":"TextBMFontObjectData","LabelBMFontFile_CNB":{"Path":"fonts/f.fnt"}},
        {"ctype":"TextObjectData","FontResource":{"Path":"pics/font.png"}},
        {"ctype":"HNSpineObjectData","JsonFile":{"Path":"spine/hero.json"}},
        {"ctype":"HNSpineObjectData","JsonFile":{"Path":"spine/hero.json"}},
        {"ctype":"SpriteObjectData","EditorOnly":true,"FileData":{"Path":"pics/e1.png"},
         "Children":[{"ctype":"SpriteObjectData","FileData":{"Path":"pics/e2.png"}}]},
        {"ctype":"SpriteObjectData","LayoutOnly":true,"FileData":{"Path":"pics/e3.png"}},
        {"ctype":"HNSpineObjectData","EditorOnly":true,"JsonFile":{"Path":"spine/guide.json"}},
        {"ctype":"HNSpineObjectData","LayoutOnly":true,"JsonFile":{"Path":"spine/guide.json"}},
        {"ctype":"ButtonObjectData","EditorOnly":true,"NormalFileData":{"Path":"pics/e4.png"}},
        {"ctype":"ProjectNodeObjectData","FileData":{"Path":"ui/nested.json"}},
        {"ctype":"ProjectNodeObjectData","FileData":{"Path":""}},
        {"ctype":"SingleNodeObjectData","Children":[
          {"ctype":"SpriteObjectData","FileData":{"Path":"pics/deep.png"}}]}
       ]},
      "Animation":{"Duration":10,"Timelines":[
        {"Property":"FileData","Frames":[{"TextureFile":{"Path":"pics/t1.png"}},
                                         {"TextureFile":{"Path":"pics/t2.png"}},
                                         {"TextureFile":{"Type":"MarkedSubImage",
                                          "Path":"frame_in_a_sheet.png","Plist":"x.plist"}}]},
        {"Property":"Position","Frames":[{"TextureFile":{"Path":"pics/t3.png"}}]}]}}}})");
    PreloadJsonResourceInfo info = collect("ui/main.json");
    // Kinds 1, 2 and 10 by "FileData", the three button files, the bitmap font's picture, the
    // skeleton's atlas pages and the pictures a "FileData" timeline swaps in; once each, only
    // files that exist. Editor-only and layout-only sprites and skeletons are left out with
    // their subtrees; the flags mean nothing to the preload of other kinds.
    EXPECT_EQ(listOf(info.images),
              (Paths{"fonts/f.png", "pics/a.png", "pics/b.png", "pics/bg.png", "pics/d.png",
                     "pics/deep.png", "pics/e4.png", "pics/n.png", "pics/p.png", "pics/t1.png",
                     "pics/t2.png", "spine/hero.png", "spine/hero2.png"}));
    EXPECT_EQ(info.skeletons, (Skeletons{{"spine/hero.json", "spine/hero.atlas"}}));
    // The nested layout is recorded by its path and not opened: ui/nested.json does not exist
    // here, yet the scan succeeds. The project node with an empty path adds no entry.
    EXPECT_THAT(listOf(info.nestedLayouts), ElementsAre("ui/nested.json"));
    // Scanning notes which skeletons are needed without marking them as loaded.
    EXPECT_FALSE(info.skeletonsLoaded);
}

TEST_F(PreloadScanTest, TheSkeletonAtlasIsTheJsonPathWithItsFirstJsonReplaced) {
    // The match is made anywhere in the path, not just at its end, so here the folder changes and
    // the file name keeps its ".json".
    EXPECT_EQ(KVPreloadScan::replaceFirst("a.json/b.json", ".json", ".atlas"), "a.atlas/b.json");
    // Without a match the text comes back unchanged.
    EXPECT_EQ(KVPreloadScan::replaceFirst("hero", ".json", ".atlas"), "hero");
    EXPECT_EQ(KVPreloadScan::replaceFirst("fonts/x.fnt", ".fnt", ".png"), "fonts/x.png");
}

TEST_F(PreloadScanTest, TheShowcaseLayoutsOfThePack) {
    useAssetPack();
    PreloadJsonResourceInfo current = collect("showcase/showcase.json");
    const std::set<std::string, std::less<>>& images = current.images;
    // Checks that these are present, not that they are the whole set, so further pictures in the
    // layout do not fail the test.
    for (const char* expected :
         {"showcase/bg.png", "showcase/panel.png", "showcase/photo.png", "showcase/icon_star.png",
          "showcase/icon_heart.png", "showcase/icon_gift.png", "showcase/frame_a.png",
          "showcase/frame_b.png", "showcase/btn_normal.png", "showcase/btn_pressed.png",
          "showcase/btn_disabled.png", "showcase/item_001.png", "showcase/item_006.png",
          "fonts/bmfont.png", "showcase/skeleton.png"})
        EXPECT_TRUE(images.count(expected)) << expected;
    for (const std::string& image : images)
        EXPECT_TRUE(image.ends_with(".png")) << image; // no particle, map or frame names
    EXPECT_EQ(current.skeletons,
              (Skeletons{{"showcase/skeleton.json", "showcase/skeleton.atlas"}}));
    EXPECT_THAT(listOf(current.nestedLayouts), ElementsAre("showcase/nested.json"));

    // Scanned separately because the outer layout only records this path. icon_star.png is used by
    // both layouts, and the fresh info shows that this one names it too.
    PreloadJsonResourceInfo nested = collect("showcase/nested.json");
    EXPECT_THAT(listOf(nested.images), ElementsAre("showcase/icon_star.png"));
    EXPECT_THAT(nested.skeletons, IsEmpty());
    EXPECT_THAT(nested.nestedLayouts, IsEmpty());

    // The older format goes through the same scanLayoutFile call; the caller does not say which
    // generation a file is.
    PreloadJsonResourceInfo legacy = collect("showcase/legacy.json");
    for (const char* expected :
         {"showcase/icon_star.png", "showcase/btn_normal.png", "showcase/btn_disabled.png",
          "showcase/item_001.png", "showcase/item_004.png", "fonts/bmfont.png",
          "showcase/skeleton.png"})
        EXPECT_TRUE(legacy.images.count(expected)) << expected;
    EXPECT_EQ(legacy.skeletons, (Skeletons{{"showcase/skeleton.json", "showcase/skeleton.atlas"}}));
    EXPECT_THAT(legacy.nestedLayouts, IsEmpty());

    PreloadJsonResourceInfo frames = collect("showcase/legacy_frames.json");
    EXPECT_THAT(listOf(frames.images), ElementsAre("showcase/sheet.png"));
}

// ---- the older format ----

class LegacyScanTest : public PreloadScanTest {
  protected:
    void SetUp() override {
        PreloadScanTest::SetUp();
        // Files named like the frames too, so a full walk would find them.
        pictures({"star.png", "n.png", "p.png", "d.png", "f.png", "old/sheet.png", "sp/hero.png",
                  "deep.png"});
        write("sp/hero.atlas", "\nhero.png\n");
    }
    // The sheets text is spliced in directly after the opening brace, so it must be empty or end
    // with a comma. customProperty is JSON held inside a JSON string, hence the escaped quotes. Of
    // the four skeleton nodes only the first names both files; the others lack the atlas, hold
    // text that is not JSON, or have no property at all.
    std::string layout(const std::string& sheets) {
        return R"({)" + sheets + R"("widgetTree":{"classname":"Panel","options":{},"children":[
          {"classname":"ImageView","options":{"fileNameData":{"path":"star.png"}}},
          {"classname":"Button","options":{"normalData":{"path":"n.png"},
            "pressedData":{"path":"p.png"},"disabledData":{"path":"d.png"}}},
          {"classname":"LabelBMFont","options":{"fileNameData":{"path":"f.fnt"}}},
          {"classname":"HNSpineView","options":{"customProperty":
            "{\"JsonFile\":\"sp/hero.json\",\"AtlasFile\":\"sp/hero.atlas\",\"Skin\":\"red\"}"}},
          {"classname":"HNSpineView","options":{"customProperty":"{\"JsonFile\":\"sp/a.json\"}"}},
          {"classname":"HNSpineView","options":{"customProperty":"not json"}},
          {"classname":"HNSpineView","options":{}},
          {"classname":"Panel","options":{},"children":[
            {"classname":"ImageView","options":{"fileNameData":{"path":"deep.png"}}}]}]}})";
    }
};

TEST_F(LegacyScanTest, ListsOfDifferentLengthsMeanPicturesFromFiles) {
    // Two entries against one: the lists do not pair up, so the sheets are disregarded.
    // old/sheet.png exists but is not collected, and the nodes' own paths are used.
    write("old/ui.json",
          layout(R"("textures":["a.plist","b.plist"],"texturesPng":["sheet.png"],)"));
    PreloadJsonResourceInfo info = collect("old/ui.json");
    EXPECT_EQ(listOf(info.images),
              (Paths{"d.png", "deep.png", "f.png", "n.png", "p.png", "sp/hero.png", "star.png"}));
    // Only a skeleton that names both files is made, and preloaded.
    EXPECT_EQ(info.skeletons, (Skeletons{{"sp/hero.json", "sp/hero.atlas"}}));
}

TEST_F(LegacyScanTest, SpriteFrameSheetsStandInForTheNodesPictures) {
    // One entry in each list, so they pair up and the sheet replaces star.png, n.png and the other
    // node pictures, although those files exist.
    write("old/ui.json", layout(R"("textures":["sheet.plist"],"texturesPng":["sheet.png"],)"));
    PreloadJsonResourceInfo info = collect("old/ui.json");
    // The sheet's picture, in the layout's folder, and the skeletons' pages; no node picture.
    EXPECT_EQ(listOf(info.images), (Paths{"old/sheet.png", "sp/hero.png"}));
    EXPECT_EQ(info.skeletons, (Skeletons{{"sp/hero.json", "sp/hero.atlas"}}));
}

TEST_F(LegacyScanTest, MissingListsCountAsEmpty) {
    write("old/ui.json", layout(""));
    // The same seven pictures as with lists of different lengths. Two absent lists are equally
    // long, at zero, so equal length alone does not switch to sheets; there has to be an entry.
    EXPECT_EQ(collect("old/ui.json").images.size(), 7u);
}

// ---- broken files ----

TEST_F(PreloadScanTest, AMissingOrBrokenLayoutCollectsNothing) {
    // The array is never closed, so parsing fails; nowhere.json covers the file that cannot be
    // read at all.
    write("broken.json", "{\"Content\": [");
    for (const char* name : {"broken.json", "nowhere.json"}) {
        // Made anew for each name, so the check on the log cannot be met by the message of the
        // previous file.
        testsupport::LogCapture log;
        PreloadJsonResourceInfo info(&files);
        EXPECT_FALSE(KVPreloadScan::scanLayoutFile(name, info)) << name;
        EXPECT_TRUE(info.images.empty() && info.skeletons.empty() && info.nestedLayouts.empty());
        EXPECT_TRUE(log.contains(name)) << name;
    }
    // Members of unexpected types are passed over.
    write("odd.json", R"({"Content":{"Content":{"ObjectData":{"ctype":"SpriteObjectData",
        "FileData":"pics/a.png","Children":{"x":1}},"Animation":{"Timelines":7}}}})");
    // collect also expects the scan to succeed here: well-formed JSON with a string, an object or
    // a number in the wrong place is not a failure, unlike the broken file above.
    PreloadJsonResourceInfo info = collect("odd.json");
    EXPECT_TRUE(info.images.empty());
}

} // namespace
