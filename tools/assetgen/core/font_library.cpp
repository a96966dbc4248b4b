#include "core/font_library.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/log.h"

namespace assetgen {

FontLibrary::FontLibrary(std::string directory) : directory_(std::move(directory)) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        ENG_ERROR("assetgen", "FreeType could not start");
    }
}

FontLibrary::~FontLibrary() {
    for (Slot* s : {&regular_, &bold_}) {
        // The cairo face keeps using the FreeType face until it is destroyed.
        if (s->cairo) cairo_font_face_destroy(s->cairo);
        if (s->face) FT_Done_Face(s->face);
    }
    if (library_) FT_Done_FreeType(library_);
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
        if (!library_ || FT_New_Face(library_, path.c_str(), 0, &s.face) != 0) {
            s.face = nullptr;
            ENG_ERROR("assetgen", "cannot load the font %s", path.c_str());
        } else {
            // No hinting: outlines stay as designed and the output does not
            // depend on the hinter's settings.
            s.cairo = cairo_ft_font_face_create_for_ft_face(s.face, FT_LOAD_NO_HINTING);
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
