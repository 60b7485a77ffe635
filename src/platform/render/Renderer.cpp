/*
 * Tracks which materials, property blocks and world box belong to a drawable component. Shared and
 * private materials live in the same list; a flag tells whether its entries already count as this
 * renderer's own. Asking for private materials copies the list's entries in place on first use,
 * and assigning shared ones clears the flag so that the next such request copies again.
 */
#include "platform/render/Renderer.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

bool Renderer::isVisible() const { return enabled_ && sceneObject() && sceneObject()->activeInHierarchy(); }

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }

// The result is a reference, so an empty list needs a null pointer with static lifetime to refer
// to.
const std::shared_ptr<Material>& Renderer::sharedMaterialPtr() const {
    static const std::shared_ptr<Material> none;
    return materials_.empty() ? none : materials_.front();
}

// Replaces only the first slot; further materials stay as they are.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_.front() = std::move(material);
    }
    instanced_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    instanced_ = false;
}

// Copies every slot, not just the first, and leaves null slots null. "Rock" becomes "Rock
// (Instance)". The copies replace the originals in materials_, so the shared accessors return them
// too from then on.
void Renderer::MakeInstances() {
    if (instanced_) return;
    for (auto& material : materials_) {
        if (!material) continue;
        auto copy = std::make_shared<Material>(*material);
        copy->SetName(material->name() + " (Instance)");
        material = std::move(copy);
    }
    instanced_ = true;
}

Material* Renderer::material() {
    MakeInstances();
    return sharedMaterial();
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    // This call clears instanced_, so the flag has to be set after it.
    SetSharedMaterial(std::move(material));
    // An assigned material is used as given: it becomes this renderer's own.
    instanced_ = true;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    MakeInstances();
    return materials_;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { SetPropertyBlock(block, -1); }

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex) {
    if (materialIndex < -1) {
        Log::Error(Format("Renderer.SetPropertyBlock: material index {0} is out of range", materialIndex));
        return;
    }
    // Index -1 means the whole renderer and maps to slot 0; material 2 maps to slot 3, growing the
    // list to four entries with default blocks in the gaps.
    const auto slot = static_cast<std::size_t>(materialIndex + 1);
    if (blocks_.size() <= slot) blocks_.resize(slot + 1);
    blocks_[slot] = block;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& block) const { GetPropertyBlock(block, -1); }

void Renderer::GetPropertyBlock(MaterialPropertyBlock& block, int materialIndex) const {
    const auto slot = static_cast<std::size_t>(materialIndex + 1);
    if (materialIndex < -1 || slot >= blocks_.size()) {
        block.Clear();
        return;
    }
    block = blocks_[slot];
}

// A stored empty block still occupies its slot, so the contents decide, not the list's length.
bool Renderer::HasPropertyBlock() const {
    for (const auto& block : blocks_) {
        if (!block.isEmpty()) return true;
    }
    return false;
}

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    const Transform* t = transform();
    if (!t) return local;
    const Matrix4x4& m = t->localToWorldMatrix();
    const Vector3 c = local.center, e = local.extents;
    // Starts as a point at the transformed centre, so the world origin is not drawn into the box.
    // The bits of i then pick the corner signs: i = 5 gives +x, -y, +z. All eight corners are
    // needed since rotation can make any of them the outermost; a unit-extent cube turned 45
    // degrees about z reaches about 1.414 in x and y.
    Bounds world(m.MultiplyPoint3x4(c), Vector3::zero());
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                             c.z + ((i & 4) ? e.z : -e.z));
        world.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return world;
}

void Renderer::CopyFrom(const Component& source, const CloneMap& map) {
    Component::CopyFrom(source, map);
    // The exact type match is what makes the cast below valid; a source of another type leaves the
    // blocks as they were.
    if (&source.Type() != &Type()) return;
    // Property blocks are not reflected (scripts only ask whether there is one).
    blocks_ = static_cast<const Renderer&>(source).blocks_;
}

}  // namespace tessary
