/*
 * Draws sprites through named per-pixel programs, and can wrap a sprite's subtree in another blend
 * equation. When a shader sprite gets its texture, it finds or registers its subclass's program,
 * looks up the mask uniform and then lets the subclass look up its own. Each later draw refills
 * the sprite's uniforms before the base class draws. Uniform names are kept in a table beside the
 * program cache, so a location here is an index into a program's name list, used to tell whether
 * the program reads that uniform.
 */
#include "framework/kv_sprite_shader.h"

#include "engine/render_context.h"
#include "engine/renderer.h"

#include <map>

namespace {

// The uniform names of the programs registered here, by program name.
std::map<std::string, std::vector<std::string>>& uniformTable() {
    // A static local is built on first use, so registering a program does not depend on the order
    // in which other statics are initialised.
    static std::map<std::string, std::vector<std::string>> table;
    return table;
}

} // namespace

// --- blend equation ------------------------------------------------------------

KVSpriteBlendEquation* KVSpriteBlendEquation::create(const std::string& fileName) {
    return eng::createAutoreleased(new KVSpriteBlendEquation, [&](KVSpriteBlendEquation* s) {
        return s->initWithFile(fileName, true);
    });
}

// The mode is read when the command runs, not when visit queued it, so a change made in between
// already counts for that frame.
void KVSpriteBlendEquation::onBeforeVisitScissor(eng::RenderContext& context) {
    if (equationMode_ == 1)
        context.setBlendEquation(eng::BlendEquation::Subtract);
    else if (equationMode_ == 2)
        context.setBlendEquation(eng::BlendEquation::ReverseSubtract);
}

// Add is the state the rest of the scene expects, so it is put back here; mode 0 never left it.
void KVSpriteBlendEquation::onAfterVisitScissor(eng::RenderContext& context) {
    if (equationMode_ != 0) context.setBlendEquation(eng::BlendEquation::Add);
}

void KVSpriteBlendEquation::visit(eng::Renderer& renderer,
                                  const eng::AffineTransform& parentToWorld, uint32_t parentFlags) {
    // Without a changed equation, or with nothing to show, the two extra commands would be wasted.
    if (equationMode_ == 0 || !isVisible()) {
        KVSprite::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    // The node is held by the commands: they run when the frame is flushed.
    eng::RefPtr<KVSpriteBlendEquation> self(this);
    // This command goes in before the subtree's own and its partner after them, both at the
    // sprite's global z-order, so the pair encloses what the base visit queues at that order.
    renderer.addCustom(globalZOrder(), [self](eng::RenderContext& context) {
        self->onBeforeVisitScissor(context);
    });
    KVSprite::visit(renderer, parentToWorld, parentFlags);
    renderer.addCustom(globalZOrder(),
                       [self](eng::RenderContext& context) { self->onAfterVisitScissor(context); });
}

// --- programs ------------------------------------------------------------------

eng::Program* KVSpriteShader::addShader(const std::string& name, const KVShaderSource& source) {
    eng::ProgramCache& cache = eng::ProgramCache::instance();
    if (eng::Program* cached = cache.get(name)) return cached;
    eng::Program* program = cache.add(eng::Program::create(name, source.shade));
    // Names are recorded only for a program created here. One that other code put in the cache
    // under the same name has no entry, and all its lookups give -1.
    if (program) uniformTable()[name] = source.uniforms;
    return program;
}

eng::Program* KVSpriteShader::getShader(const std::string& name) {
    return eng::ProgramCache::instance().get(name);
}

// The result is the position in the source's list: for the names u_mask, s_scale, l_scale, asking
// for l_scale gives 2. An unknown program and an unlisted uniform both give -1.
int KVSpriteShader::getUniformLocation(const std::string& programName, const std::string& uniform) {
    auto it = uniformTable().find(programName);
    if (it == uniformTable().end()) return -1;
    const std::vector<std::string>& names = it->second;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == uniform) return int(i);
    return -1;
}

bool KVSpriteShader::initWithTexture(eng::Texture* texture, const eng::Rect& rect, bool rotated) {
    if (!KVSpriteBlendEquation::initWithTexture(texture, rect, rotated)) return false;
    // Runs before the program is chosen, so a subclass that turns grey on in this hook is
    // respected below.
    onInit();
    const std::string name = getShaderName();
    effectProgram_ = addShader(name, getShaderFrag());
    // Must follow addShader, which fills the table this lookup reads.
    maskUniformLocation_ = getUniformLocation(name, "u_mask");
    // A sprite that is already grey stays grey when it gets a new texture; the effect program is
    // kept aside for applyProgram.
    setProgram(isGrayEnabled() ? eng::ProgramCache::instance().gray() : effectProgram_.get());
    // Created once and kept across later textures, and in place before the subclass hook runs.
    if (!uniforms()) setUniforms(eng::Uniforms::create());
    onInitShaderEnded();
    return true;
}

void KVSpriteShader::applyProgram(eng::Program* program) {
    setProgram(program ? program : effectProgram_.get());
}

void KVSpriteShader::onDraw(const eng::AffineTransform& transform, uint32_t flags) {
    (void)transform;
    (void)flags;
    eng::Uniforms* state = uniforms();
    if (!state) return;
    // Written on every draw, so clearing or replacing the mask shows at the next one. A program
    // without u_mask gets null even when a mask is set.
    state->setMaskTexture(maskTexture_ && maskUniformLocation_ != -1 ? maskTexture_.get()
                                                                     : nullptr);
    onDrawBindParameters(*state);
}

void KVSpriteShader::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld,
                          uint32_t flags) {
    onDraw(nodeToWorld, flags);
    KVSpriteBlendEquation::draw(renderer, nodeToWorld, flags);
}

// --- the subclasses ------------------------------------------------------------

KVShaderSource KVSpriteShaderColorHSL::getShaderFrag() {
    return kveffects::colorHsl();
}

void KVSpriteShaderColorHSL::setMaskColor(const eng::Color3B& color) {
    // Channels go from 0..255 to 0..1, so 51 becomes 0.2 and 255 becomes 1.
    maskColor_[0] = color.r / 255.0f;
    maskColor_[1] = color.g / 255.0f;
    maskColor_[2] = color.b / 255.0f;
}

void KVSpriteShaderColorHSL::onInitShaderEnded() {
    sScaleLocation_ = getUniformLocation(getShaderName(), "s_scale");
    lScaleLocation_ = getUniformLocation(getShaderName(), "l_scale");
    cMaskLocation_ = getUniformLocation(getShaderName(), "c_mask");
}

void KVSpriteShaderColorHSL::onDrawBindParameters(eng::Uniforms& uniforms) {
    // Values are set by name; the stored location only tells whether the program lists the
    // uniform.
    if (sScaleLocation_ != -1) uniforms.setFloat("s_scale", saturationScale_);
    if (lScaleLocation_ != -1) uniforms.setFloat("l_scale", luminosityScale_);
    if (cMaskLocation_ != -1)
        uniforms.setVec3("c_mask", maskColor_[0], maskColor_[1], maskColor_[2]);
}

namespace {

// The size of one texel in texture coordinates: a 256 x 128 texture gives (1/256, 1/128). A
// missing or empty texture gives (0, 0) instead of a division by zero.
eng::Vec2 texelSize(const eng::Texture* texture) {
    if (!texture || texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0) return {};
    return {1.0f / float(texture->pixelsWide()), 1.0f / float(texture->pixelsHigh())};
}

} // namespace

eng::Program* KVSpriteShaderBlur::getShader() {
    // Uses the same name as getShaderName, so the program is shared whether this call or a sprite
    // registers it first.
    return addShader("blur", kveffects::blur());
}

KVShaderSource KVSpriteShaderBlur::getShaderFrag() {
    return kveffects::blur();
}

void KVSpriteShaderBlur::setBlurRadius(float radius) {
    if (radius > 0) blurRadius_ = radius;
}

void KVSpriteShaderBlur::setBlurSampleNum(float samples) {
    // Keeping the number above 1 also keeps the division for sampleStep away from zero.
    if (samples > 1) blurSampleNum_ = samples;
}

// Runs on every successful initWithTexture, so a radius or sample number set before that returns
// to its default and has to be set again.
void KVSpriteShaderBlur::onInitShaderEnded() {
    blurRadius_ = 5.0f;
    blurSampleNum_ = 3.0f;
}

void KVSpriteShaderBlur::onDrawBindParameters(eng::Uniforms& uniforms) {
    uniforms.setVec2("resolution", texelSize(texture()));
    uniforms.setFloat("blurRadius", blurRadius_);
    uniforms.setFloat("sampleNum", blurSampleNum_);
    // The distance between samples in texels: the defaults give 5 / 3, about 1.67.
    uniforms.setFloat("sampleStep", blurRadius_ / blurSampleNum_);
}

eng::Program* KVSpriteShaderBlurQuick::getShader() {
    return addShader("blurQuick", kveffects::blurQuick());
}

KVShaderSource KVSpriteShaderBlurQuick::getShaderFrag() {
    return kveffects::blurQuick();
}

void KVSpriteShaderBlurQuick::onDrawBindParameters(eng::Uniforms& uniforms) {
    uniforms.setVec2("resolution", texelSize(texture()));
}

// --- grey ----------------------------------------------------------------------

KVSpriteShaderGray* KVSpriteShaderGray::create(const std::string& fileName) {
    return eng::createAutoreleased(new KVSpriteShaderGray, [&](KVSpriteShaderGray* s) {
        return s->initWithFile(fileName, true);
    });
}

eng::Program* KVSpriteShaderGray::getShader() {
    return eng::ProgramCache::instance().gray();
}

void KVSpriteShaderGray::onInit() {
    setGrayEnabled(true, true);
}

bool KVSpriteShaderGray::initWithTexture(eng::Texture* texture, const eng::Rect& rect,
                                         bool rotated) {
    // Calls the plain sprite's version, since this class has no effect program; grey is then
    // applied again for each new texture.
    if (!KVSprite::initWithTexture(texture, rect, rotated)) return false;
    onInit();
    return true;
}
