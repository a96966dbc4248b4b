#include "core/font_library.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/log.h"

namespace assetgen {

namespace {
// One FreeType library for the process, kept to its end: faces closed by cairo
// whenever it drops a font need it.
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            ENG_ERROR("assetgen", "FreeType could not start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return library;
}

const cairo_user_data_key_t kFaceKey{};

void closeFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}
} // namespace

FontLibrary::FontLibrary(std::string directory) : directory_(std::move(directory)) {}

FontLibrary::~FontLibrary() {
    // Our reference only: the FreeType face closes when cairo releases the font.
    for (Slot* s : {&regular_, &bold_})
        if (s->cairo) cairo_font_face_destroy(s->cairo);
}

std::string FontLibrary::pathOf(std::string_view fileName) const {
    std::string path = directory_;
    if (!path.empty() && path.back() != '/') path += '/';
    path += fileName;
    return path;
}

std::string_view FontLibrary::fileNameOf(FontStyle style) {
    return style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
}

FontLibrary::Slot& FontLibrary::slot(FontStyle style) {
    Slot& s = style == FontStyle::Bold ? bold_ : regular_;
    if (!s.tried) {
        s.tried = true;
        std::string path = pathOf(fileNameOf(style));
        FT_Library library = freeType();
        if (!library || FT_New_Face(library, path.c_str(), 0, &s.face) != 0) {
            s.face = nullptr;
            ENG_ERROR("assetgen", "cannot load the font %s", path.c_str());
        } else {
            // No hinting: outlines stay as designed and the output does not
            // depend on the hinter's settings.
            s.cairo = cairo_ft_font_face_create_for_ft_face(s.face, FT_LOAD_NO_HINTING);
            if (cairo_font_face_set_user_data(s.cairo, &kFaceKey, s.face, closeFace) !=
                CAIRO_STATUS_SUCCESS) {
                // Cairo could not take the face: keep both to the end rather than
                // close a face it may still use.
                ENG_WARN("assetgen", "cairo keeps no hold of %s", path.c_str());
            }
        }
    }
    return s;
}

FT_Face FontLibrary::face(FontStyle style) {
    return slot(style).face;
}

cairo_font_face_t* FontLibrary::cairoFace(FontStyle style) {
    return slot(style).cairo;
}

} // namespace assetgen
