#pragma once
// The TrueType faces the generator draws text with (DejaVu), loaded once and
// shared by the picture drawing and the bitmap-font renderer.
#include <string>
#include <string_view>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

namespace assetgen {

enum class FontStyle { Regular, Bold };

class FontLibrary {
  public:
    // `directory` holds the DejaVu files (DejaVuSans.ttf, DejaVuSans-Bold.ttf).
    explicit FontLibrary(std::string directory);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    const std::string& directory() const { return directory_; }
    // The full path of a font file of the directory.
    std::string pathOf(std::string_view fileName) const;
    static std::string_view fileNameOf(FontStyle style);

    // Null (with a log line, once) when the face cannot be loaded. The FreeType
    // face lives as long as cairo holds the font (cairo's caches may outlive
    // this object), so it is closed when cairo lets the font go.
    FT_Face face(FontStyle style);
    cairo_font_face_t* cairoFace(FontStyle style);

  private:
    struct Slot {
        FT_Face face = nullptr;
        cairo_font_face_t* cairo = nullptr;
        bool tried = false;
    };
    Slot& slot(FontStyle style);

    std::string directory_;
    Slot regular_, bold_;
};

} // namespace assetgen
