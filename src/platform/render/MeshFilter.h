#pragma once
// MeshFilter: hands a mesh to the mesh renderer on the same object. sharedMesh is the asset as
// assigned; mesh() gives this filter its own copy on first use (as engines do).
#include <memory>

#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace tessary {

class MeshFilter : public Component {
    TESSARY_COMPONENT(MeshFilter, Component)

public:
    Mesh* sharedMesh() const { return mesh_.get(); }
    const std::shared_ptr<Mesh>& sharedMeshPtr() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // The own copy (an empty mesh is created when there is none).
    Mesh* mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh);

private:
    std::shared_ptr<Mesh> mesh_;
    bool owned_ = false;
};

}  // namespace tessary
