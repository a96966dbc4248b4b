/*
 * Flattens a posed skeleton into shared vertex and index arrays plus one run per visible slot.
 * build() walks the slots in draw order, multiplies the colours, has the attachment compute its
 * corners into scratch_, then joins them with the texture coordinates. World transforms must be
 * current beforehand, as they are only read here.
 */
#include "skeleton/draw_batch.h"

#include "skeleton/skeleton.h"

namespace skel {

void DrawBatch::clear() {
    vertices.clear();
    indices.clear();
    runs.clear();
}

void DrawBatch::build(const Skeleton& skeleton) {
    clear();
    const eng::Color4F& sk = skeleton.color();
    for (const Slot* slot : skeleton.drawOrder()) {
        const Attachment* a = slot->attachment();
        if (!a || a->type() == AttachmentType::BoundingBox) continue;
        const eng::Color4F& sc = slot->color();
        const bool region = a->type() == AttachmentType::Region;
        auto* quad = region ? static_cast<const RegionAttachment*>(a) : nullptr;
        // Bounding boxes were skipped above, so whatever is not a region is a mesh.
        auto* mesh = region ? nullptr : static_cast<const MeshAttachment*>(a);
        const eng::Color4F& ac = region ? quad->color() : mesh->color();
        float alpha = sk.a * sc.a * ac.a;
        if (alpha <= 0) continue;
        const TextureRegion& picture = region ? quad->region() : mesh->region();

        DrawRun run;
        run.slotIndex = slot->index();
        run.rendererObject = picture.rendererObject.get();
        run.blend = slot->data().blend;
        // Alpha is multiplied into r, g and b: full red at alpha 0.5 gives (0.5, 0, 0, 0.5).
        run.color = {sk.r * sc.r * ac.r * alpha, sk.g * sc.g * ac.g * alpha,
                     sk.b * sc.b * ac.b * alpha, alpha};
        run.premultipliedTexture = picture.premultipliedAlpha;
        // Both starts are taken before this slot appends anything; indexCount is later the growth
        // since firstIndex.
        run.firstVertex = static_cast<uint32_t>(vertices.size());
        run.firstIndex = static_cast<uint32_t>(indices.size());

        const float* uvs;
        size_t count;
        if (region) {
            scratch_.resize(8);
            quad->computeWorldVertices(slot->bone(), scratch_.data());
            uvs = quad->uvs().data();
            count = 4;
            // Two triangles sharing the diagonal from bottom-left (0) to top-right (2), numbered
            // from the run's own first vertex.
            indices.insert(indices.end(), {0, 1, 2, 2, 3, 0});
        } else {
            count = static_cast<size_t>(mesh->vertexCount());
            // Too few texture coordinates would be read past their end below. Leaving here, before
            // anything is appended, keeps the arrays and runs in step.
            if (count == 0 || mesh->uvs().size() < count * 2) continue;
            scratch_.resize(count * 2);
            mesh->computeWorldVertices(*slot, scratch_.data());
            uvs = mesh->uvs().data();
            indices.insert(indices.end(), mesh->triangles().begin(), mesh->triangles().end());
        }
        for (size_t i = 0; i < count; ++i)
            vertices.push_back({scratch_[2 * i], scratch_[2 * i + 1], uvs[2 * i], uvs[2 * i + 1]});
        run.vertexCount = static_cast<uint32_t>(count);
        run.indexCount = static_cast<uint32_t>(indices.size()) - run.firstIndex;
        runs.push_back(run);
    }
}

} // namespace skel
