/*
 * Replaces child objects by plain points in three passes: record, destroy, create. Only world
 * position and rotation carry over to the new points, and the records stay in the public lists
 * until the next run.
 */
#include "worldmap/tiles/GuildFightPosition.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

void GuildFightPosition::ReadTransformInfo() {
    Transform* self = transform();
    World* owner = world();
    if (!self || !owner) return;
    positions.clear();
    eulerAngles.clear();
    for (int i = 0; i < self->childCount(); ++i) {
        const Transform* child = self->GetChild(i);
        positions.push_back(child->position());
        eulerAngles.push_back(child->eulerAngles());
    }
    // Destruction is immediate and shortens the child list, so counting down keeps the remaining
    // indices valid. The records have to be complete by now, as the old children cannot be read
    // afterwards.
    for (int i = self->childCount() - 1; i >= 0; --i) DestroyImmediate(self->GetChild(i)->sceneObject());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Numbering starts at 1, so three children give position_1 to position_3.
        SceneObject* point = owner->CreateObject(Format("position_{0}", i + 1), self);
        point->transform()->SetPositionAndRotation(positions[i], Quaternion::Euler(eulerAngles[i]));
    }
}

void GuildFightPosition::Reflect(ClassBuilder<GuildFightPosition>& c) {
    c.Doc("Authoring tool: replaces the children by plain points named position_1, position_2, ...");
    c.Field("positions", &GuildFightPosition::positions).Doc("the recorded world positions");
    c.Field("eulerAngles", &GuildFightPosition::eulerAngles).Doc("the recorded world Euler angles");
    c.Method("ReadTransformInfo", &GuildFightPosition::ReadTransformInfo);
}

}  // namespace tessary
