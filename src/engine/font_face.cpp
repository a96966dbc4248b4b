/*
 * Loads fonts through FreeType and keeps what it learns about them. A file name and pixel size
 * lead to a shared face, with the default fonts tried when the file fails; faces stay in a
 * process-wide table until a purge finds them unused. A face asks FreeType about a character at
 * the first request and caches the answer, failures included. Two locks guard this: a face's own
 * mutex_ for its caches, and the library's mutex for FreeType and the table. Where both are
 * needed, mutex_ is taken first.
 */
#include "engine/font_face.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cctype>

namespace eng {

namespace {
constexpr const char* kTag = "Font";

// FreeType gives these lengths in 1/64 pixel. Adding half a pixel (32) before the shift rounds to
// the nearest whole one: 100 gives 132 >> 6 = 2, 95 gives 127 >> 6 = 1, and -100 gives -68 >> 6 =
// -2.
int round26(long v) {
    return int((v + 32) >> 6);
}

// One FreeType library for the process; every call into it is made under this lock.
struct Library {
    std::mutex mutex;
    FT_Library ft = nullptr;
    std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> faces;
    Library() {
        if (FT_Init_FreeType(&ft) != 0) {
            ENG_ERROR(kTag, "FreeType cannot start");
            ft = nullptr;
        }
    }
};

// The static is initialized once even when threads race for the first call, so the purge handler
// is registered a single time. No lock is taken here, which lets outline() call this while it
// holds the mutex.
Library& library() {
    static Library* lib = [] {
        Director::instance().addPurgeHandler([] { FontFace::purge(); });
        return new Library; // faces may be released late
    }();
    return *lib;
}

bool nameSaysBold(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("bold") != std::string::npos;
}

// Copies the pixels out, because FreeType reuses or frees its own bitmap. pitch is the distance
// between rows and may exceed the width, so the padding is dropped. A space has no rows or columns
// and leaves alpha empty.
GlyphBitmap fromBitmap(const FT_Bitmap& bm, int left, int top) {
    GlyphBitmap g;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.left = left;
    g.top = top;
    g.alpha.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.alpha[size_t(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
    return g;
}
} // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    std::vector<unsigned char> bytes; // FreeType reads the font from here
    // This body runs before the members are destroyed, so the face is closed while its bytes still
    // exist. The library lock must be held here.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

std::string FontFace::defaultFontPath(bool bold) {
    return std::string(KV_DEFAULT_FONT_DIR) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

std::shared_ptr<FontFace> FontFace::get(const std::string& file, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    Library& lib = library();
    if (!lib.ft) return nullptr;
    // The usual case: that very file was read before at that size (its bytes are
    // kept, so an absolute name needs no look at the disk).
    auto known = [&](const std::string& path) -> std::shared_ptr<FontFace> {
        std::lock_guard<std::mutex> lock(lib.mutex);
        auto it = lib.faces.find(std::make_pair(path, pixelSize));
        return it == lib.faces.end() ? nullptr : it->second;
    };
    if (!file.empty() && file.front() == '/')
        if (auto face = known(file)) return face;
    std::string path =
        file.empty() ? std::string() : FileUtils::instance().fullPathForFilename(file);
    if (!path.empty())
        if (auto face = known(path)) return face;
    std::vector<std::string> candidates;
    if (!path.empty()) candidates.push_back(path);
    // For a missing "Title-Bold.ttf" the order is the bold default, then the regular one; a name
    // without "bold" has only the regular default to fall back on.
    const std::string fallback = defaultFontPath(nameSaysBold(file));
    candidates.push_back(fallback);
    if (nameSaysBold(file)) candidates.push_back(defaultFontPath(false));

    std::lock_guard<std::mutex> lock(lib.mutex);
    for (const std::string& candidate : candidates) {
        auto key = std::make_pair(candidate, pixelSize);
        // Looked up again under the lock: another thread may have loaded the face since known()
        // ran, and a default font may already be there from an earlier fallback.
        if (auto it = lib.faces.find(key); it != lib.faces.end()) return it->second;
        auto impl = std::make_unique<Impl>();
        impl->bytes = FileUtils::instance().getDataFromFile(candidate);
        if (impl->bytes.empty() ||
            FT_New_Memory_Face(lib.ft, impl->bytes.data(), FT_Long(impl->bytes.size()), 0,
                               &impl->face) != 0) {
            // Cleared so that ~Impl does not close a face that was never opened.
            impl->face = nullptr;
            if (!file.empty() || candidate != fallback)
                ENG_WARN(kTag, "\"%s\" is not a usable font", candidate.c_str());
            continue;
        }
        if (FT_Set_Pixel_Sizes(impl->face, 0, FT_UInt(pixelSize)) != 0) {
            ENG_WARN(kTag, "\"%s\" has no size %d", candidate.c_str(), pixelSize);
            continue;
        }
        if (candidate != path && !file.empty())
            ENG_WARN(kTag, "font \"%s\" not found: using \"%s\"", file.c_str(), candidate.c_str());
        std::shared_ptr<FontFace> face(new FontFace(std::move(impl), candidate, pixelSize));
        // The key is the file actually read, not the name asked for, so several missing names
        // share one default face.
        lib.faces[key] = face;
        return face;
    }
    ENG_ERROR(kTag, "no font can be read for \"%s\"", file.c_str());
    return nullptr;
}

void FontFace::purge() {
    Library& lib = library();
    // ~FontFace takes the library lock, which is not recursive. Being declared before the guard,
    // this vector is destroyed after the guard has let go.
    std::vector<std::shared_ptr<FontFace>> dropped; // destroyed after the lock
    std::lock_guard<std::mutex> lock(lib.mutex);
    for (auto it = lib.faces.begin(); it != lib.faces.end();) {
        // A count of one means only the table holds the face. get() hands out new references under
        // this same lock, so none can appear between the test and the erase.
        if (it->second.use_count() == 1) {
            dropped.push_back(std::move(it->second));
            it = lib.faces.erase(it);
        } else {
            ++it;
        }
    }
}

// Runs inside get() with the library lock held and the pixel size already set, which is what fills
// these metrics.
FontFace::FontFace(std::unique_ptr<Impl> impl, std::string path, int pixelSize)
    : impl_(std::move(impl)), path_(std::move(path)), pixelSize_(pixelSize) {
    const FT_Size_Metrics& m = impl_->face->size->metrics;
    ascender_ = round26(m.ascender);
    // FreeType counts the descender as negative below the baseline; the sign is turned, so -300 is
    // stored as 5.
    descender_ = -round26(m.descender);
    lineHeight_ = std::max(1, round26(m.height));
    hasKerning_ = FT_HAS_KERNING(impl_->face);
}

FontFace::~FontFace() {
    std::lock_guard<std::mutex> lock(library().mutex);
    // Released here rather than by the implicit member destruction, which would come after the
    // guard is gone.
    impl_.reset();
}

FontFace::Cached& FontFace::load(char32_t code) {
    Cached& c = glyphs_[code];
    if (c.loaded) return c;
    // Set before the work, so a glyph that fails is not tried again: it keeps a zero advance and
    // an empty picture.
    c.loaded = true;
    // Must come before the lock below, since glyphIndex() takes the same mutex itself.
    const FT_UInt index = glyphIndex(code);
    std::lock_guard<std::mutex> lock(library().mutex);
    FT_Face face = impl_->face;
    // A letter the font lacks shows its missing-glyph box (index 0), so the text
    // keeps its length and the gap is visible; control characters show nothing.
    if (index == 0 && code < 0x20) return c;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return c;
    c.advance = float(round26(face->glyph->advance.x));
    // If only the rendering fails, the advance stays and the text keeps its spacing.
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return c;
    c.fill = fromBitmap(face->glyph->bitmap, face->glyph->bitmap_left, face->glyph->bitmap_top);
    return c;
}

float FontFace::advance(char32_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    return load(code).advance;
}

bool FontFace::hasGlyph(char32_t code) {
    std::lock_guard<std::mutex> own(mutex_);
    return glyphIndex(code) != 0;
}

unsigned FontFace::glyphIndex(char32_t code) {
    if (auto it = indices_.find(code); it != indices_.end()) return it->second;
    FT_UInt index;
    {
        std::lock_guard<std::mutex> lock(library().mutex);
        index = FT_Get_Char_Index(impl_->face, FT_ULong(code));
    }
    indices_.emplace(code, index);
    return index;
}

float FontFace::kerning(char32_t left, char32_t right) {
    if (!hasKerning_) return 0;
    std::lock_guard<std::mutex> own(mutex_);
    // Both characters fit in one key: 'A' (0x41) before 'V' (0x56) gives 0x4100000056. The order
    // matters, as "AV" and "VA" may differ.
    const uint64_t key = uint64_t(left) << 32 | uint64_t(right);
    if (auto it = kernings_.find(key); it != kernings_.end()) return it->second;
    const FT_UInt a = glyphIndex(left), b = glyphIndex(right);
    float value = 0;
    {
        std::lock_guard<std::mutex> lock(library().mutex);
        FT_Vector delta{};
        if (FT_Get_Kerning(impl_->face, a, b, FT_KERNING_DEFAULT, &delta) == 0)
            value = float(round26(delta.x));
    }
    kernings_.emplace(key, value);
    return value;
}

// The reference outlives the lock because map entries do not move and are not erased. It is valid
// only while the face lives, so the caller must keep its shared_ptr.
const GlyphBitmap& FontFace::glyph(char32_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    return load(code).fill;
}

const GlyphBitmap& FontFace::outline(char32_t code, int size) {
    std::lock_guard<std::mutex> own(mutex_);
    auto key = std::make_pair(code, size);
    if (auto it = outlines_.find(key); it != outlines_.end()) return it->second;
    // The entry is made before anything can fail, so each early return below leaves an empty
    // picture cached for this size.
    GlyphBitmap& out = outlines_[key];
    if (size <= 0) return out;
    std::lock_guard<std::mutex> lock(library().mutex);
    FT_Face face = impl_->face;
    // Asked of FreeType directly: glyphIndex() would lock the library mutex a second time and
    // hang.
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
    // The stroker needs a vector outline, so embedded bitmaps are refused at loading and other
    // formats are turned away.
    if ((index == 0 && code < 0x20) || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return out;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library().ft, &stroker) != 0) return out;
    // The radius is in 1/64 pixel: a size of 2 becomes 128.
    FT_Stroker_Set(stroker, FT_Fixed(size) * 64, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) == 0) {
        // The outside border only: the fill is drawn over it.
        if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
            FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
            out = fromBitmap(bitmap->bitmap, bitmap->left, bitmap->top);
        }
        // Both calls above replace the glyph and free the old one when they succeed, so this
        // releases whichever glyph is current, on failure too.
        FT_Done_Glyph(glyph);
    }
    FT_Stroker_Done(stroker);
    return out;
}

} // namespace eng
