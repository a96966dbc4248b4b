/*
 * Holds a picture as rows of four-byte RGBA pixels, top row first, and moves it between memory,
 * PNG or JPEG data and files. Loading reads the bytes, picks a decoder by their signature and then
 * applies the wanted alpha mode; saving picks the encoder by the file name instead. A flag records
 * whether the colours are already multiplied by alpha, and the conversions and copies keep it in
 * step with the pixels. Failures are logged and come back as an empty picture, an empty byte
 * vector or false.
 */
#include "engine/image.h"

#include "engine/file_utils.h"
#include "engine/image_codecs.h"
#include "engine/log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace eng {
namespace {

constexpr const char* kTag = "Image";

std::string lowerExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "dir.v2/SHOT.PNG" gives ".png", but
    // "dir.v2/shot" gives nothing.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = true;
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. After a
    // failure the vector may hold part of the file; an empty file counts as read.
    ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

Image::Image(int width, int height, bool premultiplied)
    : width_(std::max(0, width)), height_(std::max(0, height)), premultiplied_(premultiplied) {
    // If one side is zero, both become zero, so an empty picture has a single form. Negative sizes
    // were raised to zero above.
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    // The size_t cast comes first so that the product is not worked out in int. 1080 x 1920 takes
    // 8,294,400 bytes, all zero, which is transparent black.
    pixels_.assign(size_t(width_) * height_ * 4, 0);
}

// The source rows may be padded, so stride can exceed width * 4 but not fall below it. The pixels
// are copied as they are; premultiplied only states what they already contain.
Image Image::fromPixels(int width, int height, const uint8_t* rgba, size_t stride,
                        bool premultiplied) {
    if (width <= 0 || height <= 0 || !rgba || stride < size_t(width) * 4) {
        ENG_WARN(kTag, "cannot copy %dx%d pixels with rows %zu bytes apart", width, height, stride);
        return {};
    }
    Image image(width, height, premultiplied);
    for (int y = 0; y < image.height_; ++y)
        std::memcpy(image.row(y), rgba + size_t(y) * stride, image.stride());
    return image;
}

// Goes by the leading bytes, never by a name. The length is tested before each comparison, so data
// too short for a signature is Unknown.
ImageFormat Image::detectFormat(std::span<const uint8_t> bytes) {
    static constexpr uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return ImageFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

Image Image::decode(std::span<const uint8_t> bytes, AlphaMode alpha) {
    DecodeOptions options;
    options.alpha = alpha;
    return decode(bytes, options);
}

Image Image::decode(std::span<const uint8_t> bytes, const DecodeOptions& options) {
    codec::DecodedPixels decoded;
    std::string error;
    bool ok = false;
    switch (detectFormat(bytes)) {
    case ImageFormat::Png:
        ok = codec::decodePng(bytes, options, decoded, error);
        break;
    case ImageFormat::Jpeg:
        ok = codec::decodeJpeg(bytes, options, decoded, error);
        break;
    case ImageFormat::Unknown:
        error = "neither PNG nor JPEG data";
        break;
    }
    if (!ok || decoded.width <= 0 || decoded.height <= 0) {
        ENG_WARN(kTag, "cannot decode picture (%zu bytes): %s", bytes.size(),
                 error.empty() ? "empty" : error.c_str());
        return {};
    }
    Image image;
    image.width_ = decoded.width;
    image.height_ = decoded.height;
    // The flag has to be false before premultiplyAlpha(), which returns at once when it is set.
    // Without that step the colours stay straight.
    image.premultiplied_ = false;
    image.pixels_ = std::move(decoded.rgba);
    if (options.alpha == AlphaMode::Premultiplied) image.premultiplyAlpha();
    return image;
}

Image Image::loadFile(const std::string& path, AlphaMode alpha) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        ENG_WARN(kTag, "cannot read picture file \"%s\"", path.c_str());
        return {};
    }
    Image image = decode(bytes, alpha);
    // decode() has logged the reason but does not know the file; this line adds its name.
    if (image.empty()) ENG_WARN(kTag, "picture file \"%s\" is broken", path.c_str());
    return image;
}

// An empty result means failure. keepAlpha matters only for PNG and jpegQuality only for JPEG.
std::vector<uint8_t> Image::encode(ImageFormat format, bool keepAlpha, int jpegQuality) const {
    std::string error;
    std::vector<uint8_t> file;
    switch (format) {
    case ImageFormat::Png:
        file = codec::encodePng(*this, keepAlpha, error);
        break;
    case ImageFormat::Jpeg:
        file = codec::encodeJpeg(*this, jpegQuality, error);
        break;
    case ImageFormat::Unknown:
        error = "no format";
        break;
    }
    if (file.empty())
        ENG_WARN(kTag, "cannot encode %dx%d picture: %s", width_, height_, error.c_str());
    return file;
}

bool Image::saveToFile(const std::string& path, bool keepAlpha) const {
    std::string ext = lowerExtension(path);
    ImageFormat format = ext == ".png"                       ? ImageFormat::Png
                         : (ext == ".jpg" || ext == ".jpeg") ? ImageFormat::Jpeg
                                                             : ImageFormat::Unknown;
    if (format == ImageFormat::Unknown) {
        ENG_WARN(kTag, "cannot save \"%s\": the name ends neither in .png nor in .jpg",
                 path.c_str());
        return false;
    }
    // Encoding comes before the file is opened, because "wb" empties an existing file; a picture
    // that cannot be encoded leaves the old file as it was.
    std::vector<uint8_t> file = encode(format, keepAlpha);
    if (file.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        ENG_WARN(kTag, "cannot open \"%s\" for writing", path.c_str());
        return false;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that it runs even after a short write. It also writes out buffered
    // data, so its result can reveal a full disk that fwrite did not.
    ok = (std::fclose(f) == 0) && ok;
    // Called even when the write failed, since opening has already created the file.
    FileUtils::noteFilesChanged(); // a name missing before may now be there
    if (!ok) ENG_WARN(kTag, "writing \"%s\" failed", path.c_str());
    return ok;
}

// Outside the picture this reads as transparent black, and setPixel() ignores such a position, so
// callers may run over the edges. Both use the stored values without converting for premultiplied
// alpha.
Color4B Image::pixel(int x, int y) const {
    if (!contains(x, y)) return {0, 0, 0, 0};
    const uint8_t* p = row(y) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Color4B color) {
    if (!contains(x, y)) return;
    uint8_t* p = row(y) + size_t(x) * 4;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void Image::fill(Color4B color) {
    const uint8_t c[4] = {color.r, color.g, color.b, color.a};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::memcpy(&pixels_[i], c, 4);
}

void Image::premultiplyAlpha() {
    // Multiplying twice would darken the colours again, so a second call does nothing.
    if (premultiplied_) return;
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        // Opaque pixels would not change. At alpha 0 the colours become 0, and
        // unpremultiplyAlpha() cannot bring them back.
        if (a == 255) continue;
        pixels_[i + 0] = mulUn8(pixels_[i + 0], a);
        pixels_[i + 1] = mulUn8(pixels_[i + 1], a);
        pixels_[i + 2] = mulUn8(pixels_[i + 2], a);
    }
    premultiplied_ = true;
}

void Image::unpremultiplyAlpha() {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        // Opaque pixels need no change, and alpha 0 would divide by zero.
        if (a == 255 || a == 0) continue;
        // Adding a / 2 rounds to the nearest value. A colour of 200 at alpha 128 is stored as 100
        // and comes back as 25564 / 128 = 199, so a round trip can lose a little. The limit
        // catches colours larger than their alpha: 200 at alpha 100 would give 510.
        for (int c = 0; c < 3; ++c)
            pixels_[i + c] = uint8_t(std::min(255u, (pixels_[i + c] * 255u + a / 2) / a));
    }
    premultiplied_ = false;
}

void Image::flipVertical() {
    std::vector<uint8_t> line(stride());
    // Swaps rows from both ends through one spare line. Of 5 rows, 0 and 4 then 1 and 3 change
    // places and row 2 stays; an empty picture never enters the loop.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::memcpy(line.data(), row(top), stride());
        std::memcpy(row(top), row(bottom), stride());
        std::memcpy(row(bottom), line.data(), stride());
    }
}

Image Image::flippedVertical() const {
    Image copy(width_, height_, premultiplied_);
    for (int y = 0; y < height_; ++y)
        std::memcpy(copy.row(height_ - 1 - y), row(y), stride());
    return copy;
}

Image Image::region(int x, int y, int width, int height) const {
    // The rectangle is cut to the picture, so the result can be smaller than asked: x = -2 with
    // width 5 gives columns 0 to 2, three wide. With no overlap the result is empty.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width_, x + width), y1 = std::min(height_, y + height);
    if (x1 <= x0 || y1 <= y0) return {};
    Image part(x1 - x0, y1 - y0, premultiplied_);
    // r counts rows of the source, so y0 is taken off for the row in the part; the premultiplied
    // flag was passed on with the pixels.
    for (int r = y0; r < y1; ++r)
        std::memcpy(part.row(r - y0), row(r) + size_t(x0) * 4, part.stride());
    return part;
}

} // namespace eng
