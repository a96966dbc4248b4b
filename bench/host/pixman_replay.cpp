/*
 * Records a backend's draws through its draw observer, then composites them again on pixman
 * images. The observer turns each draw into a self-contained record with positions already in the
 * target's stored pixels. The replay walks those records in order, finds the scratch image of the
 * same size and hands both to the compositing step. Attach before the draws to be measured and
 * replay after them. Records and texture wrappers last until the end of a replay, scratch images
 * and solid colours until destruction.
 */
#include "host/pixman_replay.h"

#include "engine/render_context.h"
#include "engine/render_target.h"
#include "engine/texture.h"

#include <algorithm>
#include <cmath>

namespace hostbench {
namespace {

// The destination factor is tested first, so a factor of one there means ADD whatever the source
// factor is. Pairs matching neither test become OVER.
pixman_op_t opFor(const eng::BlendFunc& blend) {
    if (blend.dst == eng::gl::kOne) return PIXMAN_OP_ADD;
    if (blend.src == eng::gl::kOne && blend.dst == eng::gl::kZero) return PIXMAN_OP_SRC;
    return PIXMAN_OP_OVER;
}

// A point maps as u = a*x + c*y + tx and v = b*x + d*y + ty. While ok is false the other values
// must not be used.
struct Mapping {
    bool ok = false;
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // stored pixel -> texel
};

// The affine map taking three positions to three texel points.
Mapping mapOf(const eng::Vertex& p, const eng::Vertex& q, const eng::Vertex& r, double texW,
              double texH) {
    // Solves the two edge vectors from p against their texel edges by Cramer's rule. With p
    // (10,20), q (42,20), r (10,52) and a 16 x 16 texture spanned once, det is 1024, a and d are
    // 0.5, b and c are 0, tx is -5 and ty is -10.
    Mapping m;
    const double e1x = q.position.x - p.position.x, e1y = q.position.y - p.position.y;
    const double e2x = r.position.x - p.position.x, e2y = r.position.y - p.position.y;
    const double det = e1x * e2y - e2x * e1y;
    // Three points on one line have no inverse, so the mapping goes back with ok false and the
    // caller draws nothing for it.
    if (std::fabs(det) < 1e-9) return m;
    const double f1x = (q.texCoord.x - p.texCoord.x) * texW,
                 f1y = (q.texCoord.y - p.texCoord.y) * texH;
    const double f2x = (r.texCoord.x - p.texCoord.x) * texW,
                 f2y = (r.texCoord.y - p.texCoord.y) * texH;
    m.a = (f1x * e2y - f2x * e1y) / det;
    m.c = (f2x * e1x - f1x * e2x) / det;
    m.b = (f1y * e2y - f2y * e1y) / det;
    m.d = (f2y * e1x - f1y * e2x) / det;
    m.tx = p.texCoord.x * texW - (m.a * p.position.x + m.c * p.position.y);
    m.ty = p.texCoord.y * texH - (m.b * p.position.x + m.d * p.position.y);
    // The values end up in pixman's 16.16 fixed point, which holds less than 32768 either way. NaN
    // fails these comparisons too.
    constexpr double kLimit = 16384;
    m.ok = std::fabs(m.a) < kLimit && std::fabs(m.b) < kLimit && std::fabs(m.c) < kLimit &&
           std::fabs(m.d) < kLimit && std::fabs(m.tx) < kLimit && std::fabs(m.ty) < kLimit;
    return m;
}

// pixman carries destination positions to source positions, the direction of the mapping, so no
// inverse is needed. The transform stays on the shared source image, so it is set anew before each
// textured composite.
void setMapping(pixman_image_t* src, const Mapping& m) {
    pixman_transform_t t;
    t.matrix[0][0] = pixman_double_to_fixed(m.a);
    t.matrix[0][1] = pixman_double_to_fixed(m.c);
    t.matrix[0][2] = pixman_double_to_fixed(m.tx);
    t.matrix[1][0] = pixman_double_to_fixed(m.b);
    t.matrix[1][1] = pixman_double_to_fixed(m.d);
    t.matrix[1][2] = pixman_double_to_fixed(m.ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    pixman_image_set_transform(src, &t);
}

pixman_triangle_t triangleOf(const eng::Vertex& p, const eng::Vertex& q, const eng::Vertex& r) {
    auto point = [](const eng::Vertex& v) {
        return pixman_point_fixed_t{pixman_double_to_fixed(v.position.x),
                                    pixman_double_to_fixed(v.position.y)};
    };
    return {point(p), point(q), point(r)};
}

// Keeps positions well inside 16.16 fixed point and the later rounding inside int; NaN is refused
// as well.
bool inRange(const eng::Vertex& v) {
    return std::fabs(v.position.x) < 16384 && std::fabs(v.position.y) < 16384;
}

uint32_t packed(eng::Color4B c) {
    // Each byte is widened to unsigned before the shift, since an alpha of 128 or more moved up 24
    // bits would overflow a signed int.
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

bool isWhite(eng::Color4B c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

} // namespace

// The images over destination pixels are released here in the body, while the vectors they point
// into still exist.
PixmanReplay::~PixmanReplay() {
    for (auto& [size, dst] : destinations_)
        if (dst.image) pixman_image_unref(dst.image);
    for (auto& [key, image] : solids_)
        pixman_image_unref(image);
    for (auto& [texture, image] : sources_)
        pixman_image_unref(image);
}

void PixmanReplay::attach(eng::CpuBackend& backend) {
    // The observer holds this object's address, so detach before the object goes away if the
    // backend may still draw.
    backend.setDrawObserver(
        [this](eng::RenderContext& context, const eng::AffineTransform& transform,
               const eng::Vertex* vertices, size_t vertexCount, const uint16_t* indices,
               size_t indexCount, bool quad, const eng::DrawState& state) {
            Draw draw;
            draw.width = context.target().pixelsWide();
            draw.height = context.target().pixelsHigh();
            draw.texture = state.texture;
            draw.quad = quad;
            draw.op = opFor(state.blend);
            const eng::AffineTransform toStorage = context.pointsToStorage() * transform;
            // Vertices and indices are copied, and the texture is held by reference count, so the
            // record stands by itself until the replay.
            draw.vertices.assign(vertices, vertices + vertexCount);
            for (eng::Vertex& v : draw.vertices)
                v.position = toStorage.apply(v.position);
            if (indices) draw.indices.assign(indices, indices + indexCount);
            draws_.push_back(std::move(draw));
        });
}

void PixmanReplay::detach(eng::CpuBackend& backend) {
    backend.setDrawObserver(nullptr);
}

PixmanReplay::Destination& PixmanReplay::destination(int width, int height) {
    Destination& dst = destinations_[{width, height}];
    // The image points straight into the pixel vector, which must therefore never be resized
    // afterwards. Targets of equal size share one entry.
    if (!dst.image) {
        dst.width = width;
        dst.height = height;
        dst.pixels.assign(size_t(width) * size_t(height), 0);
        dst.image =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, dst.pixels.data(), width * 4);
    }
    return dst;
}

pixman_image_t* PixmanReplay::source(eng::Texture* texture) {
    auto found = sources_.find(texture);
    if (found != sources_.end()) return found->second;
    const eng::Image& image = texture->image();
    if (image.empty()) return nullptr;
    // Wraps the texture's own pixels without copying. The cast only satisfies pixman's signature,
    // as the image serves as a source and is not written.
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, image.width(), image.height(),
        const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(image.data())),
        int(image.stride()));
    // Bilinear samples beyond the border repeat the edge texel; without this they would blend with
    // transparent black.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_set_filter(src,
                            texture->filter() == eng::TextureFilter::Nearest
                                ? PIXMAN_FILTER_NEAREST
                                : PIXMAN_FILTER_BILINEAR,
                            nullptr, 0);
    sources_[texture] = src;
    return src;
}

void PixmanReplay::composite(const Draw& draw, Destination& dst) {
    const std::vector<eng::Vertex>& v = draw.vertices;
    // One vertex out of range drops the whole draw.
    if (v.empty() || !std::all_of(v.begin(), v.end(), inRange)) return;
    pixman_image_t* src = nullptr;
    pixman_image_t* mask = nullptr;
    double texW = 1, texH = 1;
    const eng::Color4B color = v[0].color;
    if (draw.texture) {
        src = source(draw.texture.get());
        if (!src) return;
        texW = draw.texture->image().width();
        texH = draw.texture->image().height();
        if (!isWhite(color)) {
            // The xor gives a tint another key than a plain fill of the same colour, because the
            // tint's image has component alpha set. The reference lets a new image land directly
            // in the map.
            pixman_image_t*& solid = solids_[packed(color) ^ 0x5a5a5a5au];
            if (!solid) {
                // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 128
                // becomes 32896.
                pixman_color_t c{uint16_t(color.b * 257), uint16_t(color.g * 257),
                                 uint16_t(color.r * 257), uint16_t(color.a * 257)};
                solid = pixman_image_create_solid_fill(&c);
                // Makes each mask channel scale its own source channel; otherwise the mask's alpha
                // alone would count.
                pixman_image_set_component_alpha(solid, 1);
            }
            mask = solid;
        }
    } else {
        pixman_image_t*& solid = solids_[packed(color)];
        if (!solid) {
            pixman_color_t c{uint16_t(color.b * 257), uint16_t(color.g * 257),
                             uint16_t(color.r * 257), uint16_t(color.a * 257)};
            solid = pixman_image_create_solid_fill(&c);
        }
        src = solid;
    }

    if (draw.quad && v.size() == 4) {
        // tl, bl, tr, br: an upright rectangle is one composite of its pixels.
        const bool upright = std::fabs(v[0].position.y - v[2].position.y) < 1e-3 &&
                             std::fabs(v[0].position.x - v[1].position.x) < 1e-3;
        if (upright) {
            if (draw.texture) {
                // Three corners settle the affine map: top left, top right, bottom left.
                const Mapping m = mapOf(v[0], v[2], v[1], texW, texH);
                if (!m.ok) return;
                setMapping(src, m);
            }
            double x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
            for (const eng::Vertex& p : v) {
                x0 = std::min<double>(x0, p.position.x), x1 = std::max<double>(x1, p.position.x);
                y0 = std::min<double>(y0, p.position.y), y1 = std::max<double>(y1, p.position.y);
            }
            // Edges snap to whole pixels and are clipped to the target: x from -8 to 24.4 covers
            // columns 0 to 23. The mapping keeps the unrounded corners.
            const int bx0 = std::max(0, int(std::lround(x0))),
                      by0 = std::max(0, int(std::lround(y0)));
            const int bx1 = std::min(dst.width, int(std::lround(x1)));
            const int by1 = std::min(dst.height, int(std::lround(y1)));
            if (bx1 <= bx0 || by1 <= by0) return;
            // The source origin equals the destination origin because the mapping expects target
            // positions; zeros would shift the picture by the rectangle's corner.
            pixman_image_composite32(draw.op, src, mask, dst.image, bx0, by0, bx0, by0, bx0, by0,
                                     bx1 - bx0, by1 - by0);
            return;
        }
        // Two triangles sharing the edge from bottom left to top right.
        static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
        for (int t = 0; t < 6; t += 3) {
            const eng::Vertex &p = v[kQuad[t]], &q = v[kQuad[t + 1]], &r = v[kQuad[t + 2]];
            if (draw.texture) {
                const Mapping m = mapOf(p, q, r, texW, texH);
                if (!m.ok) continue;
                setMapping(src, m);
            }
            const pixman_triangle_t tri = triangleOf(p, q, r);
            pixman_composite_triangles(draw.op, src, dst.image, PIXMAN_a8, 0, 0, 0, 0, 1, &tri);
        }
        return;
    }
    // A mesh: every triangle through its own mapping.
    for (size_t t = 0; t + 2 < draw.indices.size(); t += 3) {
        const uint16_t ia = draw.indices[t], ib = draw.indices[t + 1], ic = draw.indices[t + 2];
        if (ia >= v.size() || ib >= v.size() || ic >= v.size()) continue;
        if (draw.texture) {
            const Mapping m = mapOf(v[ia], v[ib], v[ic], texW, texH);
            if (!m.ok) continue;
            setMapping(src, m);
        }
        const pixman_triangle_t tri = triangleOf(v[ia], v[ib], v[ic]);
        pixman_composite_triangles(draw.op, src, dst.image, PIXMAN_a8, 0, 0, 0, 0, 1, &tri);
    }
}

void PixmanReplay::replay(int frameWidth, int frameHeight) {
    // Pointers into the map stay valid while new sizes are added, so they can mark which targets
    // were cleared in this replay.
    std::vector<Destination*> cleared;
    Destination& frame = destination(frameWidth, frameHeight);
    // pixman_fill counts its stride in 32-bit words, hence the width alone, whereas creating the
    // image took bytes.
    pixman_fill(frame.pixels.data(), frame.width, 32, 0, 0, frame.width, frame.height, 0xff000000u);
    cleared.push_back(&frame);
    for (const Draw& draw : draws_) {
        Destination& dst = destination(draw.width, draw.height);
        if (std::find(cleared.begin(), cleared.end(), &dst) == cleared.end()) {
            pixman_fill(dst.pixels.data(), dst.width, 32, 0, 0, dst.width, dst.height, 0xff000000u);
            cleared.push_back(&dst);
        }
        composite(draw, dst);
    }
    draws_.clear();
    // The pictures may change or go before the next frame: wrapped afresh each time.
    for (auto& [texture, image] : sources_)
        pixman_image_unref(image);
    sources_.clear();
}

} // namespace hostbench
