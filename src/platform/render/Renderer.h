#pragma once
// Renderer: the base of components that draw something (mesh renderers, sprite renderers). A state
// record: materials, enabled, sorting, the property block, and world bounds.
//
// sharedMaterial(s) are the assets as assigned. material()/materials() give this renderer its own
// copies on first use (named "<name> (Instance)") and from then on return those copies, as
// engines do, so changing them never changes other renderers.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/scene/Component.h"

namespace tessary {

class Renderer : public Component {
    TESSARY_COMPONENT(Renderer, Component)

public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Enabled and its object active in the hierarchy.
    bool isVisible() const;

    // The first shared material (null when there is none).
    Material* sharedMaterial() const;
    const std::shared_ptr<Material>& sharedMaterialPtr() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of the first material (null when there is none).
    Material* material();
    void SetMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& materials();

    // Stores a copy of the block (an empty block removes the override).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex);
    // Copies the stored block into `block` (cleared when there is none).
    void GetPropertyBlock(MaterialPropertyBlock& block) const;
    void GetPropertyBlock(MaterialPropertyBlock& block, int materialIndex) const;
    bool HasPropertyBlock() const;

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    bool receiveShadows = true;
    bool castShadows = true;
    // Set by StaticBatchingUtility::Combine.
    bool isPartOfStaticBatch() const { return staticBatchRoot_.index != 0; }
    ObjectId staticBatchRoot() const { return staticBatchRoot_; }
    void SetStaticBatchRoot(ObjectId root) { staticBatchRoot_ = root; }

    // World-space box of what it draws (the local bounds through the object's matrix).
    Bounds bounds() const;
    // Object-space box (empty at the origin by default).
    virtual Bounds localBounds() const { return {}; }

    void CopyFrom(const Component& source, const CloneMap& map) override;

protected:
    Renderer() = default;

private:
    void MakeInstances();

    bool enabled_ = true;
    std::vector<std::shared_ptr<Material>> materials_;
    bool instanced_ = false;
    std::vector<MaterialPropertyBlock> blocks_;  // [0]: whole renderer, [i + 1]: material i
    int sortingOrder_ = 0;
    std::string sortingLayerName_ = "Default";
    ObjectId staticBatchRoot_;
};

}  // namespace tessary
