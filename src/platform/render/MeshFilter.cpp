/*
 * Copies a shared mesh the first time mesh() is called and sets owned_, so later calls return that
 * same copy; SetSharedMesh clears the flag, and SetMesh takes its argument as owned without
 * copying.
 */
#include "platform/render/MeshFilter.h"

namespace tessary {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    owned_ = false;
}

Mesh* MeshFilter::mesh() {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        owned_ = true;
    } else if (!owned_) {
        auto copy = std::make_shared<Mesh>(*mesh_);
        copy->SetName(mesh_->name() + " Instance");
        mesh_ = std::move(copy);
        owned_ = true;
    }
    return mesh_.get();
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    owned_ = true;
}

}  // namespace tessary
