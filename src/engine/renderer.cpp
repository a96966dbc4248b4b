/*
 * Collects draw commands into passes, one per begin on a target, and runs them later on the CPU
 * backend. Open passes form a stack whose top takes each added command; end moves the top to the
 * back of a queue, and flush takes passes from the front, executes them and keeps the emptied
 * objects for reuse. Commands refer by offset to their pass's arrays of vertices, indices, states
 * and custom draws. A pass still open is left out of a flush.
 */
#include "engine/renderer.h"

#include "engine/log.h"
#include "engine/render_context.h"

#include <algorithm>
#include <cmath>

namespace eng {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::Pass::reset() {
    target.reset();
    clear.reset();
    commands.clear();
    vertices.clear();
    indices.clear();
    states.clear();
    customs.clear();
}

// A spare pass was reset before it was stored, so it comes back empty but with the capacity its
// vectors had grown to.
std::unique_ptr<Renderer::Pass> Renderer::takePass() {
    if (spare_.empty()) return std::make_unique<Pass>();
    std::unique_ptr<Pass> pass = std::move(spare_.back());
    spare_.pop_back();
    return pass;
}

// Returns the innermost open pass, or null when none is open, in which case the caller must drop
// its command. The warning is logged once per renderer, not once per dropped command.
Renderer::Pass* Renderer::openPass(const char* what) {
    if (open_.empty()) {
        if (!warnedNoTarget_) ENG_WARN("Renderer", "%s outside begin/end: dropped", what);
        warnedNoTarget_ = true;
        return nullptr;
    }
    return open_.back().get();
}

// Compares with the last state only: draws with states A, A, B, A store A, B, A and get the
// indices 0, 0, 1, 2.
uint32_t Renderer::stateIndex(Pass& pass, const DrawState& state) {
    // Sprites of one texture in a row share one state.
    if (!pass.states.empty() && pass.states.back() == state)
        return uint32_t(pass.states.size() - 1);
    pass.states.push_back(state);
    return uint32_t(pass.states.size() - 1);
}

// NaN compares false with everything, which would break the strict weak ordering std::stable_sort
// needs, so it sorts as 0.
static float sortKey(float z) {
    return std::isnan(z) ? 0.0f : z;
}

void Renderer::addQuad(float globalZ, const AffineTransform& transform, const Quad& quad,
                       const DrawState& state) {
    Pass* pass = openPass("a quad");
    if (!pass) return;
    // The command is built before the vertices are appended, so the current size is the offset of
    // its first one.
    Command c{sortKey(globalZ),
              Command::Kind::Quad,
              uint32_t(pass->vertices.size()),
              4,
              0,
              0,
              stateIndex(*pass, state),
              transform};
    pass->vertices.insert(pass->vertices.end(), {quad.tl, quad.bl, quad.tr, quad.br});
    pass->commands.push_back(c);
}

void Renderer::addTriangles(float globalZ, const AffineTransform& transform,
                            std::span<const Vertex> vertices, std::span<const uint16_t> indices,
                            const DrawState& state) {
    Pass* pass = openPass("a mesh");
    if (!pass || vertices.empty() || indices.size() < 3) return;
    Command c{sortKey(globalZ),
              Command::Kind::Triangles,
              uint32_t(pass->vertices.size()),
              uint32_t(vertices.size()),
              uint32_t(pass->indices.size()),
              uint32_t(indices.size()),
              stateIndex(*pass, state),
              transform};
    pass->vertices.insert(pass->vertices.end(), vertices.begin(), vertices.end());
    // Indices are stored unchanged: execute passes a pointer to the mesh's own first vertex, so
    // index 0 still means that vertex wherever the mesh lands in the array.
    pass->indices.insert(pass->indices.end(), indices.begin(), indices.end());
    pass->commands.push_back(c);
}

void Renderer::addCustom(float globalZ, CustomDraw draw) {
    Pass* pass = openPass("a custom draw");
    if (!pass || !draw) return;
    pass->commands.push_back(
        {sortKey(globalZ), Command::Kind::Custom, 0, 0, 0, 0, uint32_t(pass->customs.size()), {}});
    pass->customs.push_back(std::move(draw));
}

void Renderer::begin(RenderTarget* target) {
    if (!target) {
        ENG_WARN("Renderer", "begin without a target");
        return;
    }
    std::unique_ptr<Pass> pass = takePass();
    pass->target = target;
    open_.push_back(std::move(pass));
}

void Renderer::beginWithClear(RenderTarget* target, Color4F clearColor) {
    begin(target);
    // begin opens nothing for a null target, so without this check the colour would land on the
    // enclosing pass, or back() would be called on an empty stack.
    if (target) open_.back()->clear = clearColor.toColor4B();
}

void Renderer::end() {
    if (open_.empty()) {
        ENG_WARN("Renderer", "end without begin");
        return;
    }
    ended_.push_back(std::move(open_.back()));
    open_.pop_back();
}

void Renderer::clear(RenderTarget* target, Color4F color) {
    if (!target) return;
    beginWithClear(target, color);
    end();
}

RenderTarget* Renderer::currentTarget() const {
    return open_.empty() ? nullptr : open_.back()->target.get();
}

size_t Renderer::pendingCommands() const {
    size_t n = 0;
    for (const auto& p : open_)
        n += p->commands.size();
    for (const auto& p : ended_)
        n += p->commands.size();
    return n;
}

void Renderer::flush() {
    if (flushing_) return; // a custom draw flushing: the running flush picks up what it ended
    flushing_ = true;
    while (!ended_.empty()) {
        // The pass leaves the queue before it runs, so a custom draw can end further passes onto
        // the back, and this loop reaches them too.
        std::unique_ptr<Pass> pass = std::move(ended_.front());
        ended_.pop_front();
        execute(*pass);
        pass->reset();
        spare_.push_back(std::move(pass));
    }
    flushing_ = false;
}

void Renderer::execute(Pass& pass) {
    backend_.countPass();
    RenderContext context(backend_, *pass.target);
    if (pass.clear) context.clear(*pass.clear);
    order_.resize(pass.commands.size());
    for (uint32_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Sorts indices rather than commands: z values 1, 0, 1, 0 give the order 1, 3, 0, 2.
    std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        return pass.commands[a].z < pass.commands[b].z;
    });
    // A custom draw may add commands (to another pass), so work on a copy of the order.
    std::vector<uint32_t> order;
    order.swap(order_);
    for (uint32_t i : order) {
        const Command& c = pass.commands[i];
        switch (c.kind) {
        case Command::Kind::Quad:
            backend_.draw(context, c.transform, pass.vertices.data() + c.first, 4, nullptr, 0, true,
                          pass.states[c.payload]);
            break;
        case Command::Kind::Triangles:
            backend_.draw(context, c.transform, pass.vertices.data() + c.first, c.count,
                          pass.indices.data() + c.firstIndex, c.indexCount, false,
                          pass.states[c.payload]);
            break;
        case Command::Kind::Custom:
            backend_.countCustom();
            pass.customs[c.payload](context);
            break;
        }
    }
    order.swap(order_);
}

} // namespace eng
