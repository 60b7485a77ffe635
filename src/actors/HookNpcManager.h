#pragma once
// HookNpcManager: the NPCs of one hook map (NpcItem: id, anchor point and camera pose), set by the
// scripts in one call.
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

struct NpcItem {
    int NpcId = 0;
    Handle<Transform> NpcPoint;
    Handle<Transform> CameraTransform;

    NpcItem() = default;
    NpcItem(int npcId, Handle<Transform> npcPoint, Handle<Transform> cameraTransform)
        : NpcId(npcId), NpcPoint(npcPoint), CameraTransform(cameraTransform) {}
    friend bool operator==(const NpcItem&, const NpcItem&) = default;
    static void Reflect(ClassBuilder<NpcItem>& c);
};

class HookNpcManager : public Behaviour {
    TESSARY_COMPONENT(HookNpcManager, Behaviour)

public:
    std::string MapName;
    std::vector<tessary::NpcItem> NpcItem;

    void SetNpcItem(const std::string& mapName, const std::vector<tessary::NpcItem>& npcItem) {
        MapName = mapName;
        NpcItem = npcItem;
    }

    static void Reflect(ClassBuilder<HookNpcManager>& c);
};

}  // namespace tessary
