/*
 * Checks labels by drawing them into small images and comparing pixels, and by asking for their
 * measured sizes. The fixture keeps a root node; add() hangs a label on it with its lower left
 * corner at the origin, and renderTree() turns the tree into an image. Image rows count down from
 * the top while node positions count up, so a negative y offset shows up as a larger row. The
 * bitmap font tests write a tiny font and page to a temporary directory first, with numbers small
 * enough to work out each pixel by hand.
 */
#include "draw_fixtures.h"
#include "engine/font_face.h"
#include "engine/label.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"
#include "render_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using drawtest::picture;
using drawtest::renderTree;
using eng::Color4B;
using eng::Label;
using eng::RefPtr;
using eng::TextHAlignment;
using eng::TextVAlignment;

// The extent of the pixels with any alpha: x0, y0 (top), x1, y1 exclusive.
struct Ink {
    // Inverted limits: the first pixel found replaces all four, and x1 staying at -1 is what marks
    // an image without ink.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
// Grows the extent over the pixels whose alpha reaches minAlpha. A single pixel at (3, 5) gives 3,
// 5, 4, 6. A threshold of 255 leaves out soft edges and keeps the solid core of a letter.
Ink inkOf(const eng::Image& image, uint8_t minAlpha = 1) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y).a >= minAlpha) {
                ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x + 1), ink.y1 = std::max(ink.y1, y + 1);
            }
    return ink;
}

class LabelTest : public enginetest::EngineTest {
  protected:
    RefPtr<eng::Node> root = eng::Node::create();
    // Anchor (0, 0) puts the label's lower left corner at its position, so with no position set it
    // sits in the bottom left of the picture. The label is returned so that creation and adding
    // fit in one expression.
    Label* add(Label* l) {
        root->addChild(l);
        l->setAnchorPoint({0, 0});
        return l;
    }
};

TEST_F(LabelTest, TrueTypeTextLooksLikeItsGlyphsAtTheirPlaces) {
    // The golden label, computed: each glyph's coverage from the font, placed on the
    // baseline at its pen position, in the text colour.
    const Color4B colour{250, 200, 40, 255};
    Label* l = add(Label::createWithTTF({"", 20}, "Hi!"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->kind(), Label::Kind::TTF);
    l->setTextColor(colour);
    auto face = eng::FontFace::get(eng::FontFace::defaultFontPath(), 20);
    ASSERT_TRUE(face);
    // Advances of the three letters plus the kerning of the two pairs between them; the label must
    // measure itself in the same way.
    const float width = face->advance('H') + face->kerning('H', 'i') + face->advance('i') +
                        face->kerning('i', '!') + face->advance('!');
    EXPECT_EQ(l->contentSize(), eng::Size(width, float(face->lineHeight())));
    EXPECT_EQ(l->lineHeight(), float(face->lineHeight()));

    const int w = 60, h = 30;
    eng::Image out = renderTree(root.get(), w, h);
    eng::Image expected(w, h, true);
    float pen = 0;
    const std::u32string text = U"Hi!";
    for (size_t i = 0; i < text.size(); ++i) {
        // Kerning belongs to a pair, so it moves the pen before the second letter is placed, and
        // the first letter has none.
        if (i > 0) pen += face->kerning(text[i - 1], text[i]);
        const eng::GlyphBitmap& g = face->glyph(text[i]);
        // The label's top is at row h - lineHeight; the baseline one ascender below.
        const int baseline = h - face->lineHeight() + face->ascender();
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const uint8_t a = g.at(x, y);
                // setPixel() overwrites, so writing empty coverage could wipe out a neighbouring
                // letter where the glyph boxes overlap.
                if (!a) continue;
                // The glyph's top counts upwards from the baseline while rows count downwards,
                // hence the subtraction. The colours are multiplied by the coverage, as the
                // rendered image holds them.
                expected.setPixel(int(pen) + g.left + x, baseline - g.top + y,
                                  {eng::mulUn8(colour.r, a), eng::mulUn8(colour.g, a),
                                   eng::mulUn8(colour.b, a), a});
            }
        pen += face->advance(text[i]);
    }
    // Two blank pictures would also match, so the expected one must have ink.
    EXPECT_FALSE(inkOf(expected).empty());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(out.pixel(x, y), expected.pixel(x, y)) << "at " << x << ", " << y;

    // The node colour tints the whole label.
    l->setColor({0, 0, 0});
    const Ink ink = inkOf(out, 200);
    eng::Image dark = renderTree(root.get(), w, h);
    // Node colour multiplies text colour, so black takes the red of 250 down to 0.
    EXPECT_EQ(dark.pixel(ink.x0, ink.y0).r, 0);
}

// Sizes are read straight after each setter with no drawing in between, so the label has to lay
// itself out again on demand. The height of one line serves as the unit for the later steps.
TEST_F(LabelTest, ContentSizeFollowsEveryChangeAtOnce) {
    Label* l = add(Label::createWithTTF("", "", 16));
    EXPECT_EQ(l->contentSize(), eng::Size(0, 0));
    l->setString("one");
    const eng::Size one = l->contentSize();
    EXPECT_GT(one.width, 10);
    l->setString("one\ntwo");
    EXPECT_EQ(l->lineCount(), 2);
    EXPECT_EQ(l->contentSize().height, 2 * one.height);
    l->enableOutline({0, 0, 0, 255}, 3); // the outline widens the label on each side
    // An outline of 3 adds 3 above and 3 below, 6 in all, and not 6 for each of the two lines.
    EXPECT_EQ(l->contentSize().height, 2 * one.height + 6);
    l->disableEffect();
    l->setDimensions(200, 50);
    // Fixed dimensions replace the measured size, however little room the text needs.
    EXPECT_EQ(l->contentSize(), eng::Size(200, 50));
    {
        testsupport::LogCapture log; // a size nobody can draw is refused, not allocated
        l->setDimensions(100000, 100000);
        EXPECT_EQ(l->texture(), nullptr);
        EXPECT_TRUE(log.contains("too large to draw"));
    }
    // Zero dimensions bring back the size measured from the text, and the texture refused a moment
    // ago can be made again.
    l->setDimensions(0, 0);
    EXPECT_EQ(l->contentSize().height, 2 * one.height);
    EXPECT_TRUE(l->texture());
    EXPECT_TRUE(l->setTTFConfig({"", 32}));
    // Doubling the font size makes two lines about four times the height of one old line; asking
    // for more than three leaves room for rounding.
    EXPECT_GT(l->contentSize().height, 3 * one.height);
    EXPECT_EQ(l->ttfConfig().fontSize, 32);
    EXPECT_EQ(l->renderingFontSize(), 32);
}

TEST_F(LabelTest, WrapsToTheWidthAndBreaksWordsWithoutSpaces) {
    // Width 80 with height 0 wraps the text but leaves the height free, so it must equal the
    // number of lines times the line height.
    Label* l = add(Label::createWithSystemFont("A long sentence of words", "Arial", 16, {80, 0}));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->kind(), Label::Kind::SystemFont);
    EXPECT_GE(l->lineCount(), 3);
    EXPECT_EQ(l->contentSize().width, 80);
    EXPECT_EQ(l->contentSize().height, float(l->lineCount()) * l->lineHeight());
    for (float lw : l->layout().lineWidths)
        EXPECT_LE(lw, 80);

    // With no space to wrap at, the word itself has to be split.
    l->setString("Averyveryverylongword");
    EXPECT_GE(l->lineCount(), 2);
    std::string ideographs; // no spaces; the font lacks them and shows its boxes
    for (int i = 0; i < 4; ++i)
        ideographs += "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96";
    l->setString(ideographs);
    EXPECT_GE(l->lineCount(), 2);
    for (float lw : l->layout().lineWidths)
        EXPECT_LE(lw, 80);

    // A bold system font name gets the bold face; an unknown font file falls back.
    EXPECT_TRUE(Label::createWithSystemFont("x", "Helvetica-Bold", 12));
    // Starts before the label is made so that the warning is caught. The label must exist all the
    // same, drawn with another font.
    testsupport::LogCapture log;
    Label* fallback = Label::createWithTTF({"fonts/none.ttf", 12}, "x");
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(log.contains("font \"fonts/none.ttf\" not found"));
}

TEST_F(LabelTest, AlignmentPlacesTheInkInsideTheDimensions) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    // The label gets the size of the picture, so ink positions in the image are positions inside
    // the label.
    const int w = 100, h = 60;
    for (Case c : {Case{TextHAlignment::Left, TextVAlignment::Top},
                   Case{TextHAlignment::Center, TextVAlignment::Center},
                   Case{TextHAlignment::Right, TextVAlignment::Bottom}}) {
        // Takes away the label of the previous case, whose ink would otherwise widen the extent.
        root->removeAllChildren();
        Label* l = add(Label::createWithTTF("ab", "", 16, {float(w), float(h)}, c.h, c.v));
        const Ink ink = inkOf(renderTree(root.get(), w, h));
        ASSERT_FALSE(ink.empty());
        const float lineWidth = l->layout().lineWidths[0];
        const int lh = int(l->lineHeight());
        switch (c.h) {
        case TextHAlignment::Left:
            // The tolerances allow for the blank margin a font leaves beside its letters.
            EXPECT_LE(ink.x0, 3);
            break;
        case TextHAlignment::Center:
            EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, w / 2.0, 2.5);
            break;
        case TextHAlignment::Right:
            EXPECT_NEAR(ink.x1, w, 3);
            EXPECT_GE(ink.x0, int(w - lineWidth) - 1);
            break;
        }
        switch (c.v) {
        case TextVAlignment::Top:
            EXPECT_LT(ink.y1, lh + 1);
            break;
        case TextVAlignment::Center:
            // With a line height of 20 in 60, the line fills rows 20 to 39, so y0 must exceed 19
            // and y1 stay below 41.
            EXPECT_GT(ink.y0, (h - lh) / 2 - 1);
            EXPECT_LT(ink.y1, (h + lh) / 2 + 1);
            break;
        case TextVAlignment::Bottom:
            EXPECT_GT(ink.y0, h - lh - 1);
            break;
        }
    }
}

TEST_F(LabelTest, OutlineAndShadowColourTheirOwnPixels) {
    Label* plain = add(Label::createWithTTF("I", "", 24));
    // Measures the solid part of a plain letter; the outlined and shadowed versions are then
    // probed relative to it.
    const Ink text = inkOf(renderTree(root.get(), 40, 40), 255);
    ASSERT_FALSE(text.empty());
    const int row = (text.y0 + text.y1) / 2;
    root->removeAllChildren();

    Label* outlined = add(Label::createWithTTF("I", "", 24));
    outlined->enableOutline({255, 0, 0, 255}, 2);
    outlined->setPosition(-2, -2); // the outline grows the label by 2 on each side
    eng::Image out = renderTree(root.get(), 40, 40);
    EXPECT_EQ(out.pixel((text.x0 + text.x1) / 2, row), Color4B(255, 255, 255, 255));
    EXPECT_EQ(out.pixel(text.x0 - 2, row), Color4B(255, 0, 0, 255)); // outside: the outline
    // Five columns past the letter lies beyond an outline of 2, so nothing may be drawn there.
    EXPECT_EQ(out.pixel(text.x1 + 5, row).a, 0);
    (void)plain;

    root->removeAllChildren();
    Label* shadowed = add(Label::createWithTTF("I", "", 24));
    // Node y points up, so -4 moves the shadow 4 rows down in the image.
    shadowed->enableShadow({0, 0, 255, 255}, {6, -4});
    out = renderTree(root.get(), 40, 40);
    EXPECT_TRUE(shadowed->isShadowEnabled());
    // The letter's last full column, 6 right and 4 down: the shadow alone.
    EXPECT_EQ(out.pixel(text.x1 - 1 + 6, row + 4), Color4B(0, 0, 255, 255));
    EXPECT_EQ(out.pixel((text.x0 + text.x1) / 2, row), Color4B(255, 255, 255, 255));
    EXPECT_EQ(shadowed->contentSize(), plain->contentSize()); // shadows do not widen it
}

// A bitmap font with two letters on an 8 x 4 page: A red (3 x 4), B green (2 x 4).
class BitmapLabelTest : public LabelTest {
  protected:
    void SetUp() override {
        LabelTest::SetUp();
        // Columns 0 to 2 are red, 4 and 5 green, the rest transparent, matching the rectangles of
        // letters 65 and 66 below.
        eng::Image page = picture(8, 4, [](int x, int) -> Color4B {
            if (x < 3) return {255, 0, 0, 255};
            if (x >= 4 && x < 6) return {0, 255, 0, 255};
            return {};
        });
        ASSERT_TRUE(drawtest::writePicture(dir.file("page.png"), page));
        // The stream is a temporary that closes at the end of the statement, so the font file is
        // complete before a label reads it.
        std::ofstream(dir.file("two.fnt"))
            << "info face=\"Two Letters\" size=6 bold=0\n"
               "common lineHeight=6 base=5 scaleW=8 scaleH=4 pages=1 packed=0\n"
               "page id=0 file=\"page.png\"\n"
               "chars count=3\n"
               "char id=65   x=0 y=0 width=3 height=4 xoffset=1 yoffset=1 xadvance=5 page=0\n"
               "char id=66   x=4 y=0 width=2 height=4 xoffset=0 yoffset=2 xadvance=3 page=0\n"
               "char id=32   x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=2 page=0\n"
               "kernings count=1\n"
               "kerning first=65 second=66 amount=-1\n";
        // Loads the page into the cache before any label asks for the font. Nearest filtering
        // keeps neighbouring columns from blending, which the exact pixel comparisons need.
        eng::TextureCache::instance()
            .addImage(dir.file("page.png"))
            ->setFilter(eng::TextureFilter::Nearest);
    }
    // Goes from user to used: the labels first, then the cached fonts, then the page texture, and
    // the engine last.
    void TearDown() override {
        root->removeAllChildren();
        eng::BitmapFont::purge();
        eng::TextureCache::instance().removeTextureForKey(dir.file("page.png"));
        LabelTest::TearDown();
    }
    testsupport::TempDir dir;
};

TEST_F(BitmapLabelTest, GlyphsComeFromThePageWithOffsetsAndKerning) {
    Label* l = add(Label::createWithBMFont(dir.file("two.fnt"), "AB"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->kind(), Label::Kind::BitmapFont);
    EXPECT_EQ(l->lineHeight(), 6);
    EXPECT_EQ(l->renderingFontSize(), 6);
    // A at pen 0, B at 5 - 1 = 4; the line ends with B's picture at 4 + 3.
    EXPECT_EQ(l->contentSize(), eng::Size(7, 6));
    eng::Image out = renderTree(root.get(), 7, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // A has pen 0 and xoffset 1, so it covers columns 1 to 3, and yoffset 1 gives rows 1
            // to 4. B has pen 4 and no xoffset, so columns 4 and 5, and yoffset 2 gives rows 2 to
            // 5.
            Color4B want(0, 0, 0, 0);
            if (x >= 1 && x < 4 && y >= 1 && y < 5) want = {255, 0, 0, 255};
            if (x >= 4 && x < 6 && y >= 2 && y < 6) want = {0, 255, 0, 255};
            ASSERT_EQ(out.pixel(x, y), want) << x << ", " << y;
        }

    // Colour, opacity and the text colour multiply.
    l->setOpacity(128);
    l->setTextColor({255, 255, 255, 255});
    // Pixel (2, 2) lies in the red A. Its colour is multiplied by its alpha, so red drops to 128
    // along with the opacity.
    EXPECT_EQ(renderTree(root.get(), 7, 6).pixel(2, 2), Color4B(128, 0, 0, 128));
}

TEST_F(BitmapLabelTest, LinesAlignAndWrapToTheMaximumWidth) {
    Label* l =
        add(Label::createWithBMFont(dir.file("two.fnt"), "AB AB", TextHAlignment::Center, 8));
    ASSERT_TRUE(l);
    // One "AB" is 7 wide; with the space of 2 and a second "AB" the line would need 16, over the
    // limit of 8. The label then measures 7, its widest line, not 8.
    EXPECT_EQ(l->lineCount(), 2);
    EXPECT_EQ(l->contentSize(), eng::Size(7, 12));
    l->setString("B\nAB");
    // Zero lifts the width limit, leaving the line break in the text as the sole cause of two
    // lines.
    l->setMaxLineWidth(0);
    EXPECT_EQ(l->lineCount(), 2);
    EXPECT_EQ(l->contentSize(), eng::Size(7, 12));
    eng::Image out = renderTree(root.get(), 7, 12);
    // The lone B (3 wide) is centred in 7: it starts at 2.
    EXPECT_EQ(out.pixel(1, 3).a, 0);
    EXPECT_EQ(out.pixel(2, 3), Color4B(0, 255, 0, 255));
    l->setAlignment(TextHAlignment::Right);
    // Right-aligned, the lone B starts at 7 - 3 = 4.
    EXPECT_EQ(renderTree(root.get(), 7, 12).pixel(4, 3), Color4B(0, 255, 0, 255));

    testsupport::LogCapture log;
    l->setString("ABC");
    EXPECT_TRUE(log.contains("lacks 1 letter"));
    EXPECT_EQ(l->contentSize().width, 7); // the unknown letter takes no room
}

TEST_F(BitmapLabelTest, BrokenFontsAreRefused) {
    testsupport::LogCapture log;
    EXPECT_EQ(Label::createWithBMFont(dir.file("none.fnt"), "x"), nullptr);
    // A readable font whose page picture does not exist is refused as well, with a different
    // message from a file that is no font at all.
    std::ofstream(dir.file("nopage.fnt"))
        << "common lineHeight=6 base=5\npage id=0 file=\"lost.png\"\n";
    EXPECT_EQ(Label::createWithBMFont(dir.file("nopage.fnt"), "x"), nullptr);
    EXPECT_TRUE(log.contains("cannot be loaded"));
    std::ofstream(dir.file("junk.fnt")) << "this is not a font";
    EXPECT_EQ(Label::createWithBMFont(dir.file("junk.fnt"), "x"), nullptr);
    EXPECT_TRUE(log.contains("is not a bitmap font"));

    // A label keeps its font when asked for one that cannot be loaded.
    Label* l = Label::createWithBMFont(dir.file("two.fnt"), "A");
    // The failed change reports false and leaves the old path in place.
    EXPECT_FALSE(l->setBMFontFilePath(dir.file("junk.fnt")));
    EXPECT_EQ(l->bmFontFilePath(), dir.file("two.fnt"));
}

TEST(BitmapFontText, ReadsPairsQuotedValuesAndSeveralPages) {
    // Parses from memory, so no files are needed. The text mixes line endings, quotes a name with
    // spaces and lists its pages in reverse.
    auto font = eng::BitmapFont::parse(
        "info face=\"A Face With Spaces\" size=-32\r\n"
        "common lineHeight=40 base=31 pages=2\n"
        "page id=1 file=\"b.png\"\npage id=0 file=\"a.png\"\n"
        "char id=20013 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=33 page=1\n",
        "fonts/");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->lineHeight(), 40);
    EXPECT_EQ(font->base(), 31);
    // The file gives the size as -32; the font reports it without the sign.
    EXPECT_EQ(font->fontSize(), 32);
    // Pages are ordered by id, not by their place in the text, because a letter names its page by
    // that number. The directory passed in goes in front of each name.
    EXPECT_EQ(font->pageFiles(), (std::vector<std::string>{"fonts/a.png", "fonts/b.png"}));
    const eng::BitmapGlyph* g = font->glyph(20013);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->rect, eng::Rect(1, 2, 3, 4));
    EXPECT_EQ(g->xOffset, -1);
    EXPECT_EQ(g->page, 1);
    EXPECT_EQ(font->glyph('x'), nullptr);
    std::string error;
    // A page line alone is not enough to make a font, and the refusal must come with a reason.
    EXPECT_EQ(eng::BitmapFont::parse("page id=0 file=\"a.png\"\n", "", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
