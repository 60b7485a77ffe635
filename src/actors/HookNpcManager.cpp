/*
 * Describes the NPC entries and their manager to the reflection layer, so that scripts can build
 * entries and hand them over with the map name.
 */
#include "actors/HookNpcManager.h"

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

void NpcItem::Reflect(ClassBuilder<NpcItem>& c) {
    c.ValueType();
    c.Doc("An NPC of a hook map: id, anchor point, camera pose.");
    c.Constructor<>();
    c.Constructor<int, Handle<Transform>, Handle<Transform>>().Args({"npcId", "npcPoint", "cameraTransform"});
    c.Field("NpcId", &NpcItem::NpcId);
    c.Field("NpcPoint", &NpcItem::NpcPoint);
    c.Field("CameraTransform", &NpcItem::CameraTransform);
}

void HookNpcManager::Reflect(ClassBuilder<HookNpcManager>& c) {
    c.Doc("The NPCs of a hook map.");
    c.Field("MapName", &HookNpcManager::MapName);
    c.Field("NpcItem", &HookNpcManager::NpcItem);
    // Replaces the name and the whole list together; earlier entries are not merged in.
    c.Method("SetNpcItem", &HookNpcManager::SetNpcItem).Args({"mapName", "npcItem"});
}

}  // namespace tessary
