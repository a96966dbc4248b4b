/*
 * Collects descriptions of assets first and makes their bytes later. Each asset method registers
 * its paths, names and references in the manifest and, if that succeeds, queues a job; produce()
 * runs the jobs in order and hands the bytes to a sink. checkReferences() makes sense only once
 * all areas have been described, because an asset may name a file that is registered later.
 * Problems from both phases gather in `errors_`. Jobs capture `this` for the fonts, so they must
 * run while the same Pack object is alive.
 */
#include "pack/pack.h"

#include "core/atlas_writer.h"
#include "core/hash.h"
#include "core/layout_writer.h"
#include "core/legacy_layout_writer.h"
#include "core/plist_writer.h"
#include "core/png_writer.h"
#include "core/skeleton_writer.h"
#include "core/sprite_sheet_writer.h"
#include "core/wav_writer.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_set>

namespace assetgen {
namespace {
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The name of `path` relative to the folder of `from` when both share it,
// else `path` itself.
std::string relativeTo(const std::string& from, const std::string& path) {
    // For the atlas "game/a/hero.atlas" and the page "game/a/hero.png" the shared folder "game/a/"
    // is cut off, leaving "hero.png". inspectAtlas puts the same folder back in front when it
    // reads the page line.
    std::string folder = folderOf(from);
    if (!folder.empty() && path.compare(0, folder.size(), folder) == 0)
        return path.substr(folder.size());
    return path;
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string fileStem(const std::string& path) {
    std::string name = fileNameOf(path);
    size_t dot = name.rfind('.');
    // Only the last extension goes: "game/a.b.png" gives "a.b". A dot at the very start belongs to
    // the name, so ".hidden" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string replaceExtension(const std::string& path, const std::string& extension) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot in a folder name is no extension. "game/v1.2/hero" with ".png" therefore becomes
    // "game/v1.2/hero.png", not "game/v1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

Pack::Pack(PackOptions options)
    : fonts_(std::make_unique<FontLibrary>(std::move(options.fontDirectory))) {}

Pack::~Pack() = default;

bool Pack::isValidPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    size_t start = 0;
    // Walks the parts between slashes. For "a/b.png", 7 characters long, it checks "a", moves
    // `start` to 2, checks "b.png" up to 7, and ends as `start` becomes 8. An empty part, as in
    // "a//b", is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            // An allow-list, so spaces, backslashes, colons and non-ASCII bytes are all refused.
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.' || c == '+' || c == '@';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

void Pack::fail(const std::string& message) {
    // The current area goes in front of the message; outside an area the message stands alone.
    errors_.push_back((area_.empty() ? std::string() : area_ + ": ") + message);
}

// The gate each asset method passes before it queues a job. On false the reason is already in
// `errors_`, so the caller only returns.
bool Pack::registerFile(const std::string& path, AssetKind kind, std::vector<AssetName> names,
                        std::vector<std::string> references) {
    if (!isValidPath(path)) {
        fail("\"" + path + "\" is not a pack path (relative, '/'-separated, plain characters)");
        return false;
    }
    // Looked up here although Manifest::add refuses duplicates as well, because the message names
    // the area that owns the path.
    if (const ManifestEntry* other = manifest_.find(path)) {
        fail("\"" + path + "\" is registered already by the area \"" + other->area + "\"");
        return false;
    }
    manifest_.add({path, kind, area_, std::move(names), std::move(references)});
    return true;
}

// A job must push exactly one byte block per path, in the order of `paths`; produce() pairs them
// by index.
void Pack::queue(std::vector<std::string> paths, Make make) {
    jobs_.push_back({std::move(paths), std::move(make)});
}

Bytes Pack::pngOf(int width, int height, const DrawFunction& draw) {
    Picture p(width, height, fonts_.get());
    // Without a draw function the picture is encoded as it was created.
    if (draw) draw(p);
    return encodePng(p.toImage());
}

void Pack::picture(const std::string& path, int width, int height, DrawFunction draw) {
    if (width <= 0 || height <= 0) {
        fail("the picture \"" + path + "\" has no size");
        return;
    }
    if (!registerFile(path, AssetKind::Picture)) return;
    // The drawing waits until produce(), so everything it needs is captured by value. An empty
    // encoding counts as a failure.
    queue({path}, [this, width, height, draw = std::move(draw)](auto& out, auto&) {
        out.push_back(pngOf(width, height, draw));
        return !out.back().empty();
    });
}

void Pack::placeholder(const std::string& path, int width, int height, PlaceholderStyle style) {
    // `path` itself is not checked yet at this point; picture() does that. For
    // "game/03_spa/bubble001.png" the default label is "bubble001".
    if (style.label.empty()) style.label = fileStem(path);
    picture(path, width, height, [style](Picture& p) { drawPlaceholder(p, style); });
}

void Pack::layout(const std::string& path, const Layout& layout) {
    // The text is written at once and not in the job, because the names and references for the
    // manifest come out of the writing. Errors are recorded but do not stop the registration, so
    // other assets that refer to this layout do not fail as well.
    WrittenText w = writeLayout(layout);
    for (const std::string& e : w.facts.errors)
        fail(path + ": " + e);
    if (!registerFile(path, AssetKind::Layout, std::move(w.facts.names),
                      std::move(w.facts.references)))
        return;
    // Holds the finished bytes, since `layout` is only a reference and may be gone when the job
    // runs.
    queue({path}, [bytes = bytesOf(w.text)](auto& out, auto&) {
        out.push_back(bytes);
        return true;
    });
}

void Pack::legacyLayout(const std::string& path, const LegacyLayout& layout) {
    WrittenText w = writeLegacyLayout(layout, path);
    for (const std::string& e : w.facts.errors)
        fail(path + ": " + e);
    if (!registerFile(path, AssetKind::LegacyLayout, std::move(w.facts.names),
                      std::move(w.facts.references)))
        return;
    queue({path}, [bytes = bytesOf(w.text)](auto& out, auto&) {
        out.push_back(bytes);
        return true;
    });
}

void Pack::skeleton(const std::string& jsonPath, const Skeleton& skeleton) {
    const std::string atlasPath = atlasPathFor(jsonPath);
    const std::string pagePath = replaceExtension(jsonPath, ".png");
    // An unchanged path means atlasPathFor found nothing to replace. Going on would register the
    // JSON and the atlas under the same path.
    if (atlasPath == jsonPath) {
        fail("the skeleton \"" + jsonPath + "\" must end in \".json\"");
        return;
    }
    WrittenText w = writeSkeletonJson(skeleton);
    for (const std::string& e : w.facts.errors)
        fail(jsonPath + ": " + e);
    std::vector<AssetName> regions;
    for (const RegionPicture& r : skeleton.regions)
        regions.push_back({NameKind::Region, r.name, 0});
    // `registerFile` stands to the left of `&& ok` below so that it runs even after a failure, and
    // every bad path is reported in one go. The job is queued only if all three succeed.
    bool ok = registerFile(jsonPath, AssetKind::Skeleton, std::move(w.facts.names), {atlasPath});
    ok = registerFile(atlasPath, AssetKind::Atlas, std::move(regions), {pagePath}) && ok;
    ok = registerFile(pagePath, AssetKind::Picture) && ok;
    if (!ok) return;
    const std::string pageFile = relativeTo(atlasPath, pagePath);
    // Packing the regions needs their pictures, so atlas and page are made in the job, from a copy
    // of the regions. The three pushes follow the order of the paths above.
    queue({jsonPath, atlasPath, pagePath},
          [this, text = w.text, regions = skeleton.regions, pageFile](auto& out, auto& errors) {
              AtlasOutput atlas = buildAtlas(regions, pageFile, fonts_.get());
              errors.insert(errors.end(), atlas.errors.begin(), atlas.errors.end());
              // Messages are passed on before this test, so the reasons for a failure reach
              // produce() too.
              if (!atlas.ok) return false;
              out.push_back(bytesOf(text));
              out.push_back(bytesOf(atlas.text));
              out.push_back(encodePng(atlas.page));
              return !out.back().empty();
          });
}

void Pack::spriteSheet(const std::string& plistPath, std::vector<RegionPicture> frames) {
    // The page always takes the plist's name with ".png", so a separate picture of that name in
    // the same folder would collide with it.
    const std::string pagePath = replaceExtension(plistPath, ".png");
    std::vector<AssetName> names;
    for (const RegionPicture& f : frames)
        names.push_back({NameKind::Frame, f.name, 0});
    bool ok = registerFile(plistPath, AssetKind::SpriteSheet, std::move(names), {pagePath});
    ok = registerFile(pagePath, AssetKind::Picture) && ok;
    if (!ok) return;
    const std::string pageFile = relativeTo(plistPath, pagePath);
    queue({plistPath, pagePath},
          [this, frames = std::move(frames), pageFile](auto& out, auto& errors) {
              SheetOutput sheet = buildSpriteSheet(frames, pageFile, fonts_.get());
              errors.insert(errors.end(), sheet.errors.begin(), sheet.errors.end());
              if (!sheet.ok) return false;
              out.push_back(bytesOf(sheet.plist));
              out.push_back(encodePng(sheet.page));
              return !out.back().empty();
          });
}

void Pack::particle(const std::string& path, const ParticleEmitter& emitter,
                    const std::string& texturePath) {
    // The manifest gets the texture's path from the root, while the plist gets the name relative
    // to its own folder. The texture is not made here; some other call has to register it, or
    // checkReferences() reports it.
    if (!registerFile(path, AssetKind::Particle, {}, {texturePath})) return;
    std::string text = writeParticlePlist(emitter, relativeTo(path, texturePath), nullptr);
    queue({path}, [bytes = bytesOf(text)](auto& out, auto&) {
        out.push_back(bytes);
        return true;
    });
}

void Pack::particleEmbedded(const std::string& path, const ParticleEmitter& emitter, int size,
                            DrawFunction draw) {
    // No reference is registered, because the picture travels inside the plist.
    if (!registerFile(path, AssetKind::Particle)) return;
    queue({path}, [this, path, emitter, size, draw = std::move(draw)](auto& out, auto&) {
        Bytes png = pngOf(size, size, draw);
        if (png.empty()) return false;
        // Unlike particle(), the plist is written in the job, since it needs the encoded picture.
        // The ".png" name goes into the plist only; no such file is registered.
        out.push_back(bytesOf(writeParticlePlist(emitter, fileStem(path) + ".png", &png)));
        return true;
    });
}

void Pack::bitmapFont(const std::string& fntPath, BitmapFontRecipe recipe) {
    const std::string pagePath = replaceExtension(fntPath, ".png");
    std::vector<AssetName> glyphs;
    // An empty list stands for the default glyphs. This has to be read before `recipe` is moved
    // into the job below.
    for (uint32_t c : recipe.codepoints.empty() ? defaultGlyphs() : recipe.codepoints)
        glyphs.push_back({NameKind::Glyph, std::to_string(c), 0});
    bool ok = registerFile(fntPath, AssetKind::BitmapFont, std::move(glyphs), {pagePath});
    ok = registerFile(pagePath, AssetKind::Picture) && ok;
    if (!ok) return;
    const std::string pageFile = relativeTo(fntPath, pagePath);
    queue({fntPath, pagePath},
          [this, recipe = std::move(recipe), pageFile](auto& out, auto& errors) {
              BitmapFontOutput font = buildBitmapFont(recipe, pageFile, *fonts_);
              errors.insert(errors.end(), font.errors.begin(), font.errors.end());
              if (!font.ok) return false;
              out.push_back(bytesOf(font.fnt));
              out.push_back(encodePng(font.page));
              return !out.back().empty();
          });
}

void Pack::fontFile(const std::string& path, const std::string& dejaVuFileName) {
    if (!registerFile(path, AssetKind::FontFile)) return;
    // The source file is opened only when the job runs, so a missing font shows up in produce()
    // and not while the area is described. Unreadable and empty files give the same error.
    queue({path}, [this, dejaVuFileName](auto& out, auto& errors) {
        std::string source = fonts_->pathOf(dejaVuFileName);
        std::ifstream in(source, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            errors.push_back("cannot read the font " + source);
            return false;
        }
        out.push_back(std::move(bytes));
        return true;
    });
}

void Pack::sound(const std::string& path, const SoundRecipe& recipe) {
    if (!registerFile(path, AssetKind::Sound)) return;
    // Synthesis happens in the job; produce() then compares the encoded result with the pack's
    // other sounds.
    queue({path}, [recipe](auto& out, auto&) {
        out.push_back(encodeWav(synthesize(recipe), recipe.sampleRate));
        return !out.back().empty();
    });
}

void Pack::messages(const std::string& path, std::vector<Message> rows) {
    std::vector<AssetName> keys;
    std::set<std::string> seen;
    for (const Message& m : rows) {
        // A repeated key is reported, yet the row is kept and the table is still registered, so
        // one run finds all the duplicates.
        if (!seen.insert(m.key).second) fail(path + ": the key \"" + m.key + "\" appears twice");
        keys.push_back({NameKind::Key, m.key, 0});
    }
    if (!registerFile(path, AssetKind::Messages, std::move(keys))) return;
    queue({path}, [bytes = bytesOf(writeMessageTable(rows))](auto& out, auto&) {
        out.push_back(bytes);
        return true;
    });
}

void Pack::tiledMap(const std::string& path, const TiledMap& map) {
    // The tileset image is given relative to the map's folder: "tiles.png" for "game/map/a.tmx" is
    // registered as "game/map/tiles.png". Another call has to supply that picture.
    std::string image = folderOf(path) + map.tilesetImage;
    if (!registerFile(path, AssetKind::TiledMap, {}, {image})) return;
    queue({path}, [bytes = bytesOf(writeTmx(map))](auto& out, auto&) {
        out.push_back(bytes);
        return true;
    });
}

namespace {

std::string shortest(double v) {
    char buffer[32];
    // to_chars gives the shortest text that reads back as the same double and ignores the locale,
    // so the decimal sign is always '.': 1.5 gives "1.5" and 20.0 gives "20". A comma there would
    // clash with the one between x and y. 32 characters are enough for any double in this form.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string pointText(const Point& p) {
    return "{" + shortest(p.x) + "," + shortest(p.y) + "}";
}

} // namespace

void Pack::bezierPath(const std::string& path, const BezierPathRecipe& recipe) {
    // Checked before registering, so a recipe with a bad index leaves no manifest entry. With 3
    // entries the indices 0 to 2 are allowed; inspectBezierPath applies the same limit when it
    // reads the file.
    for (const auto& curve : recipe.curves)
        for (int index : curve)
            if (index < 0 || index >= static_cast<int>(recipe.entries.size())) {
                fail(path + ": a curve names the entry " + std::to_string(index) +
                     ", which the path lacks");
                return;
            }
    if (!registerFile(path, AssetKind::BezierPath)) return;
    // Each entry becomes one text such as "{0,0}|{1.5,0}|{2,20}": the point, then its two control
    // points. The order must stay, as nothing in the text labels the parts.
    Plist points = Plist::array();
    for (const BezierPathEntry& e : recipe.entries)
        points.push(Plist::string(pointText(e.point) + "|" + pointText(e.control1) + "|" +
                                  pointText(e.control2)));
    Plist curves = Plist::array();
    for (const auto& curve : recipe.curves) {
        std::string text;
        // The comma is left out while `text` is still empty, so the indices 0, 1, 2 give "0,1,2".
        for (int index : curve)
            text += (text.empty() ? "" : ",") + std::to_string(index);
        curves.push(Plist::string(std::move(text)));
    }
    Plist root = Plist::dict();
    root.set("points", std::move(points));
    root.set("curves", std::move(curves));
    queue({path}, [bytes = bytesOf(root.toXml())](auto& out, auto&) {
        out.push_back(bytes);
        return true;
    });
}

bool Pack::checkReferences() {
    bool ok = true;
    for (const ManifestEntry& e : manifest_.entries())
        for (const std::string& r : e.references)
            if (!manifest_.find(r)) {
                // Goes to `errors_` directly and not through fail(), which would put the current
                // area in front instead of the one that owns the entry. All missing files are
                // reported before the result is returned.
                errors_.push_back(e.area + ": " + e.path + " names \"" + r +
                                  "\", which no area writes");
                ok = false;
            }
    return ok;
}

// Runs the jobs in the order they were queued. A failed job gives the sink nothing, and the others
// still run, so a single call shows every failure.
bool Pack::produce(const std::function<void(const std::string&, const Bytes&)>& sink) {
    bool ok = true;
    std::unordered_set<uint32_t> sounds;
    for (const Job& job : jobs_) {
        std::vector<Bytes> out;
        std::vector<std::string> errors;
        // The count is checked as well, because `job.paths[i]` below is indexed by the position in
        // `out`.
        bool made = job.make(out, errors) && out.size() == job.paths.size();
        // Messages are kept even from a job that succeeded, in which case they do not turn the
        // result false.
        for (const std::string& e : errors)
            errors_.push_back(job.paths.front() + ": " + e);
        if (!made) {
            errors_.push_back(job.paths.front() + ": could not be made");
            ok = false;
            continue;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            const ManifestEntry* entry = manifest_.find(job.paths[i]);
            if (entry && entry->kind == AssetKind::Sound &&
                !sounds
                     .insert(stableHash(std::string_view(
                         reinterpret_cast<const char*>(out[i].data()), out[i].size())))
                     .second) {
                errors_.push_back(job.paths[i] + ": sounds exactly like another sound of the pack");
                ok = false;
            }
            sink(job.paths[i], out[i]);
        }
    }
    return ok;
}

} // namespace assetgen
