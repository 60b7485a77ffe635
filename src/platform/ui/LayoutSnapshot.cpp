/*
 * Describes the active UI of a world as JSON and can write it to a file. LayoutSnapshot starts at
 * the root objects, CollectCanvases searches down to the outermost canvases, and Node then
 * recurses through each one, adding rectangle, component state and children. Inactive objects are
 * left out together with everything below them. Nothing here requests a layout rebuild, so run the
 * canvas update first if changes are pending.
 */
#include "platform/ui/LayoutSnapshot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/render/Sprite.h"
#include "platform/scene/ComponentType.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tessary {
namespace {

using nlohmann::json;

// Three decimals keep small float noise out of the output: 12.34567 becomes 12.346. A value such
// as -0.0004 rounds to negative zero, which compares equal to 0.0 and is replaced by plain zero.
double Round3(double value) {
    const double r = std::round(value * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0" in the file
}

const char* ImageTypeName(Image::ImageType type) {
    switch (type) {
        case Image::ImageType::Simple:
            return "Simple";
        case Image::ImageType::Sliced:
            return "Sliced";
        case Image::ImageType::Tiled:
            return "Tiled";
        case Image::ImageType::Filled:
            return "Filled";
    }
    // Reached only by a value outside the enum, for example one cast from an integer.
    return "Simple";
}

// Gives the axis-aligned box around the four world corners, or JSON null without a RectTransform.
// Taking the minimum and maximum over all corners keeps the size positive under rotation or
// mirroring. A 10 by 10 square turned by 45 degrees is reported as about 14.142 by 14.142.
json WorldRect(const SceneObject& object) {
    const RectTransform* rt = RectTransform::Of(object.transform());
    if (!rt) return nullptr;
    const RectTransform::Corners corners = rt->GetWorldCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {{"x", Round3(minX)},
            {"y", Round3(minY)},
            {"width", Round3(maxX - minX)},
            {"height", Round3(maxY - minY)}};
}

// Vertex and triangle counts and the local bounds of the vertices.
json MeshState(const VertexHelper& mesh) {
    const std::vector<UIVertex>& vertices = mesh.vertices();
    // Stays null for a mesh without vertices, so that it differs from a box of zero size at the
    // origin.
    json bounds = nullptr;
    if (!vertices.empty()) {
        float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
        for (const UIVertex& v : vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        bounds = {{"x", Round3(minX)}, {"y", Round3(minY)}, {"width", Round3(maxX - minX)},
                  {"height", Round3(maxY - minY)}};
    }
    return {{"vertices", vertices.size()}, {"triangles", mesh.indices().size() / 3}, {"bounds", bounds}};
}

// The casts are tried one after another and not as alternatives, so an Image gets its sprite
// entries and the colour and alpha of a Graphic as well.
json ComponentState(const Component& component) {
    json entry = {{"type", std::string(component.Type().name())}};
    if (const auto* text = dynamic_cast<const Text*>(&component)) entry["text"] = text->text();
    if (const auto* image = dynamic_cast<const Image*>(&component)) {
        // This is the assigned sprite; an override sprite drawn in its place does not show in the
        // entry.
        const std::shared_ptr<Sprite>& sprite = image->sprite();
        entry["sprite"] = sprite ? json(sprite->name()) : json(nullptr);
        entry["fillAmount"] = Round3(image->fillAmount());
        entry["imageType"] = ImageTypeName(image->type());
    }
    if (const auto* graphic = dynamic_cast<const Graphic*>(&component)) {
        const Color& c = graphic->color();
        entry["color"] = {{"r", Round3(c.r)}, {"g", Round3(c.g)}, {"b", Round3(c.b)}, {"a", Round3(c.a)}};
        entry["alpha"] = Round3(CanvasGroup::GetEffectiveAlpha(graphic->transform()));
        // Without a snapshot mesh the key is absent, not null.
        if (graphic->snapshotMesh()) entry["mesh"] = MeshState(graphic->mesh());
    }
    return entry;
}

// The caller must have checked that the object is active; the recursion does so for each child. A
// canvas nested in the subtree appears as an ordinary node.
json Node(const SceneObject& object) {
    json components = json::array();
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component* c = object.GetComponentAtIndex(i);
        if (c) components.push_back(ComponentState(*c));
    }
    json children = json::array();
    const Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const SceneObject* child = t->GetChild(i)->sceneObject();
        if (child && child->activeInHierarchy()) children.push_back(Node(*child));
    }
    return {{"name", object.name()},
            {"rect", WorldRect(object)},
            {"components", components},
            {"children", children}};
}

// Outermost canvases below `object` (or the object itself), in hierarchy order.
void CollectCanvases(const SceneObject& object, json& out) {
    if (!object.activeInHierarchy()) return;
    if (object.GetComponent<Canvas>()) {
        out.push_back(Node(object));
        // Node has already written the whole subtree, so going further down would list nested
        // canvases a second time.
        return;
    }
    const Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        if (const SceneObject* child = t->GetChild(i)->sceneObject()) CollectCanvases(*child, out);
    }
}

}  // namespace

// A world without active canvases gives an empty array, so the key is present in each snapshot.
json LayoutSnapshot(World& world) {
    json canvases = json::array();
    for (const SceneObject* root : world.rootObjects()) {
        if (root) CollectCanvases(*root, canvases);
    }
    return {{"canvases", canvases}};
}

bool WriteLayoutSnapshot(World& world, const std::string& path, std::string& error) {
    // The text is built before the file is opened. The JSON library throws on strings that are not
    // valid UTF-8, and in this order such a failure leaves an existing file untouched.
    const std::string text = LayoutSnapshot(world).dump(2) + "\n";
    // Binary mode keeps the line ends as written, so the bytes do not depend on the platform.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot write the layout snapshot to " + path;
        return false;
    }
    file << text;
    // Writes are buffered, so an error such as a full disk may appear only at the flush. Without
    // it the check below could pass and the failure would be lost when the stream closes.
    file.flush();
    if (!file) {
        error = "cannot write the layout snapshot to " + path;
        return false;
    }
    return true;
}

}  // namespace tessary
