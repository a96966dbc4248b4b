/*
 * Draws quads and meshes into a picture in memory, through pixman where it can express the result
 * and through a triangle rasteriser where it cannot. draw turns the vertices into storage pixels
 * and texels, then takes one of three ways: a direct pixman composite, pixman sampling into a
 * scratch picture that the engine's own kernel blends, or rasterise, which also handles meshes,
 * mixed colours, programs and clip marks. mapQuad and maskFor supply the facts for that choice.
 * The helpers share one Scratch, which lives on from draw to draw.
 */
#include "engine/cpu_backend.h"

#include "engine/log.h"
#include "engine/pixman_compositor.h"
#include "engine/raster_kernels.h"
#include "engine/render_clip_state.h"
#include "engine/render_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace eng {

using raster::PixelBox;
using raster::Point2d;
using raster::RasterVertex;

// Working memory that outlives a draw, so buffers keep their capacity and masks need not be made
// again. Most of it is overwritten by the draw that uses it; warned, alphaMasks and source carry
// meaning into the next draw.
struct CpuBackend::Scratch {
    std::vector<RasterVertex> vertices;
    std::vector<uint32_t> temp;        // sampled source of a quad, for our blend kernel
    std::vector<pixman_box32_t> boxes; // coverage spans of a slanted quad
    Image selfCopy;                    // a target drawn into itself is read from a copy
    std::set<uint64_t> warned;         // blend values already reported
    alignas(16) Color4B span[256];     // shaded colours of one span, read as pixel words
    pixmanx::ImageRef alphaMasks[256]; // solid masks by alpha, made on first use
    // The library's view of the texels last drawn (many sprites share a texture).
    struct SourceView {
        const uint8_t* data = nullptr;
        int width = 0, height = 0;
        PixelBox box;
        pixmanx::ImageRef image;
    } source;
};

namespace {

// Corners may miss each other by a thousandth of a pixel and still count as meeting. The test for
// an upright edge is stricter, because an upright quad is filled as a plain rectangle with no
// slant at all.
constexpr double kGeometryEpsilon = 1e-3; // pixels and texels
constexpr double kAxisEpsilon = 1e-5;

struct DoubleTransform {
    double a, b, c, d, tx, ty;
    static DoubleTransform of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    // The right-hand transform is applied first: (A * B).apply(p) gives the same point as
    // A.apply(B.apply(p)).
    DoubleTransform operator*(const DoubleTransform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Point2d apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

bool finite(const Point2d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A quad the library can draw: a parallelogram whose texture mapping is affine.
struct QuadMapping {
    bool parallelogram = false;
    bool axisAligned = false;
    bool affineTexture = false;
    // storage -> texel: x' = a x + c y + tx, y' = b x + d y + ty
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Corners in the order tl, bl, tr, br.
QuadMapping mapQuad(const RasterVertex* v, bool textured) {
    // Starts as the identity with the flags false. The caller needs both parallelogram and
    // affineTexture, so a return before affineTexture is set sends the quad to the rasteriser.
    QuadMapping m;
    const Point2d tl = v[0].position, bl = v[1].position, tr = v[2].position, br = v[3].position;
    const double e1x = tr.x - tl.x, e1y = tr.y - tl.y; // along the top edge
    const double e2x = bl.x - tl.x, e2y = bl.y - tl.y; // down the left edge
    // The fourth corner must lie at tr + bl - tl: for tl (0, 0), tr (10, 2) and bl (1, 8) that is
    // (11, 10). Otherwise three corners do not fix the shape, and no single affine mapping follows
    // from them.
    m.parallelogram = std::fabs(br.x - (tr.x + bl.x - tl.x)) < kGeometryEpsilon &&
                      std::fabs(br.y - (tr.y + bl.y - tl.y)) < kGeometryEpsilon;
    if (!m.parallelogram) return m;
    // The first case is a level top edge, mirrored or not; the second is a quad turned by a
    // quarter, whose top edge runs up or down the target.
    m.axisAligned = (std::fabs(e1y) < kAxisEpsilon && std::fabs(e2x) < kAxisEpsilon) ||
                    (std::fabs(e1x) < kAxisEpsilon && std::fabs(e2y) < kAxisEpsilon);
    if (!textured) {
        m.affineTexture = true;
        return m;
    }
    // The quad's signed area. Near zero the edges are parallel or vanish, and the equations below
    // have no usable solution.
    const double det = e1x * e2y - e2x * e1y;
    if (std::fabs(det) < 1e-12) return m;
    const double f1x = v[2].u - v[0].u, f1y = v[2].v - v[0].v;
    const double f2x = v[1].u - v[0].u, f2y = v[1].v - v[0].v;
    m.affineTexture = std::fabs(v[3].u - (v[2].u + v[1].u - v[0].u)) < kGeometryEpsilon &&
                      std::fabs(v[3].v - (v[2].v + v[1].v - v[0].v)) < kGeometryEpsilon;
    // Solves for the mapping that carries both edges to their texel steps. A quad 20 pixels wide
    // and high that shows 10 by 10 texels has e1 = (20, 0), e2 = (0, 20) and f1x = 10, so a = 10 *
    // 20 / 400 = 0.5. With its left edge at 100 and u starting at 0, tx is -50.
    m.a = (f1x * e2y - f2x * e1y) / det;
    m.c = (f2x * e1x - f1x * e2x) / det;
    m.b = (f1y * e2y - f2y * e1y) / det;
    m.d = (f2y * e1x - f1y * e2x) / det;
    m.tx = v[0].u - (m.a * tl.x + m.c * tl.y);
    m.ty = v[0].v - (m.b * tl.x + m.d * tl.y);
    // The library holds the mapping in 16.16 fixed point: a quad squeezed to
    // almost nothing, or a mapping that reaches far, cannot be said there
    // (converting it would overflow) and goes to our rasteriser instead. The
    // offsets get room for the texel box they are taken relative to.
    constexpr double kFixedLimit = 32767.0, kOffsetLimit = 16384.0;
    m.affineTexture = m.affineTexture && std::fabs(m.a) < kFixedLimit &&
                      std::fabs(m.b) < kFixedLimit && std::fabs(m.c) < kFixedLimit &&
                      std::fabs(m.d) < kFixedLimit && std::fabs(m.tx) < kOffsetLimit &&
                      std::fabs(m.ty) < kOffsetLimit;
    return m;
}

// The texels a quad reads, rounded outwards (a hair of tolerance for float texture
// coordinates), never empty.
PixelBox texelBox(const RasterVertex* v, int n, int width, int height) {
    double x0 = v[0].u, x1 = v[0].u, y0 = v[0].v, y1 = v[0].v;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].u), x1 = std::max(x1, v[i].u);
        y0 = std::min(y0, v[i].v), y1 = std::max(y1, v[i].v);
    }
    // The tolerance stops float noise from pulling in a neighbouring texel: u from 2.9995 to
    // 8.0004 gives 3 to 8, not 2 to 9. The lower bound stops at the last texel, so widening an
    // empty box by one below still stays inside the picture.
    PixelBox box{int(std::clamp(std::floor(x0 + 1e-3), 0.0, double(width - 1))),
                 int(std::clamp(std::floor(y0 + 1e-3), 0.0, double(height - 1))),
                 int(std::clamp(std::ceil(x1 - 1e-3), 0.0, double(width))),
                 int(std::clamp(std::ceil(y1 - 1e-3), 0.0, double(height)))};
    box.x1 = std::max(box.x1, box.x0 + 1);
    box.y1 = std::max(box.y1, box.y0 + 1);
    return box;
}

enum class Tint {
    White,   // (255, 255, 255, 255)
    Opacity, // (a, a, a, a): one factor for every channel
    Color,   // anything else: a factor per channel
};

Tint tintOf(Color4B c) {
    if (c == Color4B(255, 255, 255, 255)) return Tint::White;
    if (c.r == c.a && c.g == c.a && c.b == c.a) return Tint::Opacity;
    return Tint::Color;
}

// Compares with the first vertex only, which is enough for equality; zero or one vertex counts as
// equal without being read.
bool equalColors(const Vertex* v, size_t n) {
    for (size_t i = 1; i < n; ++i)
        if (!(v[i].color == v[0].color)) return false;
    return true;
}

// How a textured quad of one colour reaches the library under an operator.
enum class MaskUse {
    Invalid,      // the library cannot do it in one go
    None,         // no mask
    Alpha,        // the colour's alpha for every channel
    Channels,     // the colour per channel (component alpha)
    AlphaThenAdd, // remove (1 - source alpha) of the target, then add source x colour
};

// Picks the cheapest mask that still gives the exact blend. Invalid does not drop the quad: draw
// then lets pixman only sample it and blends with the engine's own kernel.
MaskUse maskFor(Tint tint, pixman_op_t op, BlendFunc func) {
    if (tint == Tint::White) return MaskUse::None;
    if (tint == Tint::Opacity || func.src == gl::kZero)
        return MaskUse::Alpha; // with a zero source factor only alpha matters
    switch (op) {
    case PIXMAN_OP_SRC:
    case PIXMAN_OP_ADD:
    case PIXMAN_OP_IN:
    case PIXMAN_OP_OUT:
    case PIXMAN_OP_OVER_REVERSE:
        // No factor depends on the source alpha, so per-channel masks are exact.
        return MaskUse::Channels;
    case PIXMAN_OP_OVER:
        // A per-channel mask in one OVER would also scale the target channel by channel. Take an
        // opaque white texel tinted red over a target with green 200: the green mask is 0, so the
        // green would stay. Removing by alpha first clears it, and the add then brings in pure
        // red.
        return MaskUse::AlphaThenAdd;
    default:
        return MaskUse::Invalid;
    }
}

pixmanx::ImageRef channelMask(Color4B c) {
    pixmanx::ImageRef m = pixmanx::solid(c);
    // With component alpha each channel of the source is multiplied by the same channel of the
    // mask, instead of all of them by the mask's alpha.
    pixman_image_set_component_alpha(m.get(), 1);
    return m;
}

// The library's source for a textured quad: its texel box, sampled through the
// quad's mapping, clamped at the box's edges.
struct Source {
    pixman_image_t* image = nullptr; // owned by the scratch cache or by `owner`
    pixmanx::ImageRef owner;
    bool transformed = false;
    int offsetX = 0, offsetY = 0; // when not transformed: source = target + offset
};

void composite(pixman_op_t op, const Source& src, pixman_image_t* mask, pixman_image_t* dst,
               const PixelBox& box) {
    // Pixman applies an image's transform to the source position, so a transformed source is
    // addressed in target pixels and the transform leads to the texels. Without one the offset has
    // to be added here. The masks are solid, so their origin does not matter.
    const int sx = src.transformed ? box.x0 : box.x0 + src.offsetX;
    const int sy = src.transformed ? box.y0 : box.y0 + src.offsetY;
    pixman_image_composite32(op, src.image, mask, dst, sx, sy, 0, 0, box.x0, box.y0,
                             box.x1 - box.x0, box.y1 - box.y0);
}

pixman_image_t* alphaMask(CpuBackend::Scratch& scratch, uint8_t a) {
    // At most one mask per alpha value, kept in the scratch; the caller gets a borrowed pointer
    // and must not release it.
    pixmanx::ImageRef& mask = scratch.alphaMasks[a];
    if (!mask) mask = pixmanx::solid({0, 0, 0, a});
    return mask.get();
}

Source makeSource(CpuBackend::Scratch& scratch, const Image& texels, TextureFilter filter,
                  const PixelBox& box, const QuadMapping& m) {
    auto& view = scratch.source;
    // The view is made anew when the pixel address, the size or the texel box differs. The box
    // counts because padding repeats its edge texels, which keeps neighbours in a shared texture
    // from bleeding into the quad.
    if (!view.image || view.data != texels.data() || view.width != texels.width() ||
        view.height != texels.height() || view.box.x0 != box.x0 || view.box.y0 != box.y0 ||
        view.box.x1 != box.x1 || view.box.y1 != box.y1) {
        view.image = pixmanx::wrapBox(texels, box);
        view.data = texels.data();
        view.width = texels.width();
        view.height = texels.height();
        view.box = box;
        pixman_image_set_repeat(view.image.get(), PIXMAN_REPEAT_PAD);
    }
    Source s;
    s.image = view.image.get();
    // The wrapped picture begins at the box's corner, so the mapping has to be shifted by it.
    const double tx = m.tx - box.x0, ty = m.ty - box.y0;
    // An unscaled, unturned quad on whole pixels needs no resampling. With texel 4 drawn at pixel
    // 100, m.tx is -96 and the box starts at 4, so tx is -100 and pixel 100 reads position 0 of
    // the box, which is texel 4.
    const bool identity = std::fabs(m.a - 1) < 1e-9 && std::fabs(m.d - 1) < 1e-9 &&
                          std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 &&
                          std::fabs(tx - std::round(tx)) < 1e-6 &&
                          std::fabs(ty - std::round(ty)) < 1e-6;
    if (identity) {
        // The view is shared between draws, so a transform left by an earlier one has to be taken
        // off.
        pixman_image_set_transform(s.image, nullptr);
        s.offsetX = int(std::round(tx));
        s.offsetY = int(std::round(ty));
    } else {
        pixman_transform_t t = pixmanx::transform(m.a, m.b, m.c, m.d, tx, ty);
        pixman_image_set_transform(s.image, &t);
        pixman_image_set_filter(s.image,
                                filter == TextureFilter::Nearest ? PIXMAN_FILTER_NEAREST
                                                                 : PIXMAN_FILTER_BILINEAR,
                                nullptr, 0);
        s.transformed = true;
    }
    return s;
}

struct DrawInput {
    RenderContext::ClipState* clip;
    Image* pixels;
    const Image* texels; // null: untextured
    TextureFilter filter;
    const RasterVertex* vertices;
    size_t vertexCount;
    const uint16_t* indices;
    size_t indexCount;
    bool quad;
    const DrawState* state;
    BlendFunc blend;
    BlendEquation equation;
    Color4B color; // when every vertex has it
    bool oneColor;
};

// Our rasteriser: triangles, shaded span by span, blended or recorded as clip marks.
void rasterise(const DrawInput& in, CpuBackend::Scratch& scratch) {
    // With corners in the order tl, bl, tr, br this gives the triangles tl-bl-tr and tr-bl-br,
    // which share the diagonal from bl to tr.
    static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    const uint16_t* indices = in.quad ? kQuadIndices : in.indices;
    const size_t indexCount = in.quad ? 6 : in.indexCount;

    Sampler texture;
    if (in.texels) {
        // A quad reads only its own texels, as the library path does; a mesh the whole texture.
        PixelBox box = in.quad ? texelBox(in.vertices, 4, in.texels->width(), in.texels->height())
                               : PixelBox{0, 0, in.texels->width(), in.texels->height()};
        texture = Sampler(*in.texels, in.filter, box.x0, box.y0, box.x1, box.y1);
    }
    const Uniforms* uniforms = in.state->uniforms.get();
    Sampler mask;
    if (uniforms && uniforms->maskTexture()) mask = Sampler(uniforms->maskTexture());
    const Program* program = in.state->program.get();
    const raster::BlendSetup blend = raster::BlendSetup::make(in.blend, in.equation);
    auto* recording = in.clip->recording ? &*in.clip->recording : nullptr;
    // Untextured draws divide by 1, so the program's coordinates stay finite.
    const double texW = in.texels ? in.texels->width() : 1,
                 texH = in.texels ? in.texels->height() : 1;

    int boxCount = 0;
    const pixman_box32_t* boxes = in.clip->region.boxes(&boxCount);

    for (size_t t = 0; t + 2 < indexCount; t += 3) {
        const uint16_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        // One bad index drops its own triangle and not the rest of the mesh. One or two indices
        // left over at the end never enter the loop.
        if (ia >= in.vertexCount || ib >= in.vertexCount || ic >= in.vertexCount) continue;
        const RasterVertex &a = in.vertices[ia], &b = in.vertices[ib], &c = in.vertices[ic];
        const raster::Gradients g = raster::Gradients::of(a, b, c);
        if (!g.valid) continue;
        // An exact comparison: one flat colour lets the span skip the colour gradients, and also
        // spares it their rounding.
        const bool constant =
            std::equal(a.color, a.color + 4, b.color) && std::equal(a.color, a.color + 4, c.color);
        const Point2d pts[3] = {a.position, b.position, c.position};

        // The same memory as scratch.span under another type: a program writes colours and the
        // standard shader writes words, and the steps after them read words either way.
        raster::Word* words = reinterpret_cast<raster::Word*>(scratch.span);
        auto span = [&](int row, int x0, int x1) {
            for (int x = x0; x < x1;) {
                // The span buffer holds 256 pixels, so a run of 600 goes as 256, 256 and 88. Each
                // piece takes its start values afresh from the gradients, so the error of the
                // fixed-point steps cannot build up beyond one piece.
                const int n = std::min(256, x1 - x);
                // Values are taken at pixel centres. Gradient slots 0 and 1 are u and v in texels,
                // slots 2 to 5 the colour channels from 0 to 255.
                const double xc = x + 0.5, yc = row + 0.5;
                raster::SpanShade shade;
                shade.texture = &texture;
                shade.bilinear = in.filter == TextureFilter::Bilinear;
                shade.u = raster::toFixed(g.at(0, xc, yc));
                shade.v = raster::toFixed(g.at(1, xc, yc));
                shade.du = raster::toFixed(g.dx[0]);
                shade.dv = raster::toFixed(g.dx[1]);
                shade.constantColor = constant;
                if (constant) {
                    shade.color = raster::pack({uint8_t(a.color[0]), uint8_t(a.color[1]),
                                                uint8_t(a.color[2]), uint8_t(a.color[3])});
                } else {
                    for (int ch = 0; ch < 4; ++ch) {
                        shade.c[ch] = raster::toFixed(g.at(2 + ch, xc, yc));
                        shade.dc[ch] = raster::toFixed(g.dx[2 + ch]);
                    }
                }
                if (program) {
                    FragmentSpan fs;
                    fs.count = n;
                    fs.x = x;
                    fs.y = row;
                    // Programs get texture coordinates and colours scaled to 0 to 1: u = 32 on a
                    // texture 128 wide becomes 0.25. The steps are divided alike, so that start
                    // plus step stays in one unit.
                    fs.texCoord = {float(g.at(0, xc, yc) / texW), float(g.at(1, xc, yc) / texH)};
                    fs.texCoordStep = {float(g.dx[0] / texW), float(g.dx[1] / texH)};
                    fs.color = {float(g.at(2, xc, yc) / 255), float(g.at(3, xc, yc) / 255),
                                float(g.at(4, xc, yc) / 255), float(g.at(5, xc, yc) / 255)};
                    fs.colorStep = {float(g.dx[2] / 255), float(g.dx[3] / 255),
                                    float(g.dx[4] / 255), float(g.dx[5] / 255)};
                    fs.texture = &texture;
                    fs.mask = &mask;
                    fs.uniforms = uniforms;
                    fs.detail = &shade;
                    program->shade(fs, scratch.span);
                } else {
                    raster::shadeStandard(shade, n, words);
                }
                // While a clip mask is being recorded the shaded span goes into the marks and the
                // target's pixels stay untouched.
                if (recording) {
                    raster::stencilSpan(recording->marks.data() + size_t(row) * recording->width +
                                            x,
                                        words, n, recording->threshold, recording->everyPixel);
                } else {
                    auto* dst = reinterpret_cast<uint32_t*>(in.pixels->row(row)) + x;
                    raster::blendSpan(dst, words, n, blend);
                }
                x += n;
            }
        };
        // The triangle is cut against each box of the clip region in turn. Boxes of a region do
        // not overlap, so no pixel of a triangle is blended twice.
        for (int i = 0; i < boxCount; ++i)
            raster::forEachSpan(pts, 3, boxes[i].y1, boxes[i].y2, boxes[i].x1, boxes[i].x2, span);
    }
}

} // namespace

CpuBackend::CpuBackend() : scratch_(std::make_unique<Scratch>()) {}
// Defined here, where Scratch is a complete type, as deleting it requires.
CpuBackend::~CpuBackend() = default;

void CpuBackend::draw(RenderContext& context, const AffineTransform& transform,
                      const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                      size_t indexCount, bool quad, const DrawState& state) {
    // Called before the checks, so an observer also sees draws that end up skipped.
    if (observer_)
        observer_(context, transform, vertices, vertexCount, indices, indexCount, quad, state);
    ++stats_.draws;
    // Set ahead of the early returns, which count the draw under this value; it is replaced once a
    // kernel has done its work.
    last_ = Kernel::Skipped;
    RenderContext::ClipState& clip = context.clipState();
    Scratch& scratch = *scratch_;
    // A quad needs exactly four vertices and ignores the indices; a mesh needs a vertex and at
    // least one whole triangle.
    if (quad ? vertexCount != 4 : (vertexCount == 0 || indexCount < 3)) {
        ++stats_.kernels[size_t(last_)];
        return;
    }

    BlendFunc blend = state.blend;
    if (!isBlendFactor(blend.src) || !isBlendFactor(blend.dst)) {
        // Both factors are packed into one 64-bit key, src in the upper half. insert reports true
        // only for a new key, so each pair is logged once, however often it is drawn.
        if (scratch.warned.insert(uint64_t(blend.src) << 32 | blend.dst).second)
            ENG_WARN("Renderer", "unknown blend function (0x%x, 0x%x), drawing premultiplied",
                     blend.src, blend.dst);
        blend = BlendFunc::premultipliedAlpha();
    }
    const BlendEquation equation = context.blendEquation();
    const bool recording = clip.recording.has_value();
    // Factors 0 and 1 under Add leave the target as it was. While recording this shortcut must not
    // apply, since marks are made without looking at the blend.
    if (clip.region.empty() || (!recording && equation == BlendEquation::Add &&
                                blend.src == gl::kZero && blend.dst == gl::kOne)) {
        ++stats_.kernels[size_t(last_)];
        return;
    }

    Image& pixels = context.target().texture()->pixelsForWriting();
    const Texture* texture = state.texture.get();
    // A texture with an empty image is drawn as if there were none, in the vertex colour alone.
    const Image* texels = texture && !texture->image().empty() ? &texture->image() : nullptr;
    if (texture && texture == context.target().texture()) {
        scratch.selfCopy = pixels; // drawing a target into itself reads what was there before
        texels = &scratch.selfCopy;
    }
    const TextureFilter filter = texture ? texture->filter() : TextureFilter::Nearest;

    // Into stored pixel coordinates, with texel coordinates and colours.
    const DoubleTransform m =
        DoubleTransform::of(context.pointsToStorage()) * DoubleTransform::of(transform);
    scratch.vertices.resize(vertexCount);
    const double texW = texels ? texels->width() : 0, texH = texels ? texels->height() : 0;
    for (size_t i = 0; i < vertexCount; ++i) {
        RasterVertex& r = scratch.vertices[i];
        r.position = m.apply(vertices[i].position);
        // One such corner drops the whole draw, before any pixel is touched. Later steps turn
        // positions into whole pixel numbers, which has no defined result for infinity or NaN.
        if (!finite(r.position)) {
            ENG_WARN("Renderer", "a draw with a position that is not a number was dropped");
            ++stats_.kernels[size_t(last_)];
            return;
        }
        r.u = vertices[i].texCoord.x * texW;
        r.v = vertices[i].texCoord.y * texH;
        const Color4B c = vertices[i].color;
        r.color[0] = c.r, r.color[1] = c.g, r.color[2] = c.b, r.color[3] = c.a;
    }

    DrawInput in{&clip,
                 &pixels,
                 texels,
                 filter,
                 scratch.vertices.data(),
                 vertexCount,
                 indices,
                 indexCount,
                 quad,
                 &state,
                 blend,
                 equation,
                 vertices[0].color,
                 equalColors(vertices, vertexCount)};

    // ---- The choice of kernel.
    QuadMapping mapping;
    std::optional<pixman_op_t> op;
    MaskUse maskUse = MaskUse::Invalid;
    Kernel kernel = Kernel::OwnRaster;
    // Pixman gets only single-colour quads without a program. Meshes, colour gradients and clip
    // marks keep the OwnRaster default, as do quads that fail the shape or mapping tests.
    if (quad && !recording && !ownOnly_ && !state.program && in.oneColor) {
        mapping = mapQuad(in.vertices, texels != nullptr);
        if (mapping.parallelogram && mapping.affineTexture) {
            // Porter-Duff operators add their two terms, so the other equations never get one.
            // With op left empty, pixman just samples and the engine's kernel does the blending.
            if (equation == BlendEquation::Add) op = pixmanx::porterDuffOp(blend);
            if (op) maskUse = texels ? maskFor(tintOf(in.color), *op, blend) : MaskUse::None;
            kernel = op && maskUse != MaskUse::Invalid ? Kernel::PixmanComposite
                                                       : Kernel::PixmanSampleOwnBlend;
        }
    }

    if (kernel == Kernel::OwnRaster) {
        rasterise(in, scratch);
        last_ = kernel;
        ++stats_.kernels[size_t(last_)];
        return;
    }

    // ---- The pixels a quad covers: an upright rectangle, or spans of a slanted one.
    const RasterVertex* v = in.vertices;
    pixmanx::Region coverage;
    PixelBox box;
    // Inside a rectangular clip, cutting the box is enough; a clip of several boxes needs a true
    // region as well.
    bool useRegion = !clip.region.isRect();
    if (mapping.axisAligned) {
        // Three corners suffice: in an upright parallelogram they already hold both extremes of x
        // and y, also when the quad is mirrored or turned by a quarter.
        box = raster::pixelsOfRect(std::min({v[0].position.x, v[1].position.x, v[2].position.x}),
                                   std::min({v[0].position.y, v[1].position.y, v[2].position.y}),
                                   std::max({v[0].position.x, v[1].position.x, v[2].position.x}),
                                   std::max({v[0].position.y, v[1].position.y, v[2].position.y}));
        box = box.intersect(clip.region.extents());
        if (useRegion) {
            coverage = clip.region;
            coverage.intersect(box);
        }
    } else {
        // Reordered to tl, tr, br, bl so that the outline runs round the quad. In vertex order the
        // edges would cross.
        const Point2d polygon[4] = {v[0].position, v[2].position, v[3].position, v[1].position};
        PixelBox bounds = raster::pixelsOfPolygon(polygon, 4).intersect(clip.region.extents());
        scratch.boxes.clear();
        raster::forEachSpan(polygon, 4, bounds.y0, bounds.y1, bounds.x0, bounds.x1,
                            [&](int row, int x0, int x1) {
                                // Each covered run becomes a box one row high, so the region holds
                                // the slanted shape pixel for pixel.
                                scratch.boxes.push_back({x0, row, x1, row + 1});
                            });
        coverage.setBoxes(scratch.boxes);
        coverage.intersect(clip.region);
        box = coverage.extents();
        useRegion = true;
    }
    // The region is tested too, because an upright quad's box can overlap the clip's extents and
    // still fall in a gap between its boxes.
    if (box.empty() || (useRegion && coverage.empty())) {
        ++stats_.kernels[size_t(last_)];
        return;
    }

    Source source;
    if (texels) {
        source = makeSource(scratch, *texels, filter,
                            texelBox(v, 4, texels->width(), texels->height()), mapping);
    } else {
        // The solid picture is kept alive by source until draw returns; a solid looks the same
        // everywhere, so no offset or transform is needed.
        source.owner = pixmanx::solid(in.color);
        source.image = source.owner.get();
    }

    if (kernel == Kernel::PixmanComposite) {
        pixman_image_t* dst = clip.target(pixels);
        if (useRegion) pixman_image_set_clip_region32(dst, coverage.get());
        switch (maskUse) {
        case MaskUse::None:
            composite(*op, source, nullptr, dst, box);
            break;
        case MaskUse::Alpha:
            composite(*op, source, alphaMask(scratch, in.color.a), dst, box);
            break;
        case MaskUse::Channels:
            // The temporary mask lives until the end of this statement, long enough for the call.
            composite(*op, source, channelMask(in.color).get(), dst, box);
            break;
        case MaskUse::AlphaThenAdd:
            // The order matters: the target is first scaled by 1 minus the tinted source alpha,
            // and only then is the tinted source added. Swapped, the scaling would also eat into
            // the colour just added.
            composite(PIXMAN_OP_OUT_REVERSE, source, alphaMask(scratch, in.color.a), dst, box);
            composite(PIXMAN_OP_ADD, source, channelMask(in.color).get(), dst, box);
            break;
        case MaskUse::Invalid:
            break;
        }
        // Taken off again so that a later draw through the same image is not cut to this quad's
        // shape.
        if (useRegion) pixman_image_set_clip_region32(dst, nullptr);
    } else {
        // The library samples the quad (times its colour) into a scratch picture of the
        // covered box; our kernel blends that into the target.
        const int w = box.x1 - box.x0, h = box.y1 - box.y0;
        // Sized to the covered box only; resize keeps the capacity for later quads.
        scratch.temp.resize(size_t(w) * h);
        if (texels) {
            pixmanx::ImageRef temp(
                pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, scratch.temp.data(), w * 4));
            const Tint tint = tintOf(in.color);
            pixmanx::ImageRef tintMask;
            pixman_image_t* mask = nullptr;
            if (tint == Tint::Opacity) {
                mask = alphaMask(scratch, in.color.a);
            } else if (tint == Tint::Color) {
                tintMask = channelMask(in.color);
                mask = tintMask.get();
            }
            const int sx = source.transformed ? box.x0 : box.x0 + source.offsetX;
            const int sy = source.transformed ? box.y0 : box.y0 + source.offsetY;
            // SRC overwrites the whole w by h picture, so leftovers of an earlier draw do not
            // show. The box's top left pixel lands at (0, 0).
            pixman_image_composite32(PIXMAN_OP_SRC, source.image, mask, temp.get(), sx, sy, 0, 0, 0,
                                     0, w, h);
        } else {
            std::fill(scratch.temp.begin(), scratch.temp.end(), raster::pack(in.color));
        }
        const raster::BlendSetup setup = raster::BlendSetup::make(blend, equation);
        // Takes target coordinates and finds the matching scratch pixel. For a box starting at
        // (10, 20) and 30 wide, pixel (12, 21) reads index 1 * 30 + 2 = 32.
        auto blendBox = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y < y1; ++y)
                raster::blendSpan(reinterpret_cast<uint32_t*>(pixels.row(y)) + x0,
                                  scratch.temp.data() + size_t(y - box.y0) * w + (x0 - box.x0),
                                  x1 - x0, setup);
        };
        // The scratch picture is filled beyond a slanted quad's edges as well, with padded texels
        // or plain colour, so only the pixels of the coverage may be blended.
        if (useRegion) {
            int n = 0;
            const pixman_box32_t* rects = coverage.boxes(&n);
            for (int i = 0; i < n; ++i)
                blendBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        } else {
            blendBox(box.x0, box.y0, box.x1, box.y1);
        }
    }
    last_ = kernel;
    ++stats_.kernels[size_t(last_)];
}

} // namespace eng
