#pragma once
// BaseRaycaster: something the event system asks "what is under this pointer?". A graphic
// raycaster per canvas and a physics raycaster per camera are the usual subclasses.
//
// A raycaster takes part while it is enabled and active in the hierarchy: OnEnable registers it,
// OnDisable unregisters it (subclasses that override them must call the base). EventSystem's
// RaycastAll asks every registered raycaster of its world, in registration order, and sorts the
// merged hits (EventSystem.h).
//
//   class GraphicRaycaster : public BaseRaycaster {
//       TESSARY_COMPONENT(GraphicRaycaster, BaseRaycaster)
//   public:
//       void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
//       Camera* eventCamera() const override;          // null for an overlay canvas
//       int sortOrderPriority() const override;        // the canvas sorting order (overlay)
//       int renderOrderPriority() const override;      // the canvas render order (overlay)
//   };
#include <climits>
#include <vector>

#include "platform/events/PointerEventData.h"
#include "platform/events/RaycastResult.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class Camera;

class BaseRaycaster : public Behaviour {
    TESSARY_COMPONENT(BaseRaycaster, Behaviour)

public:
    // Appends the hits under eventData.position; module, gameObject, distance, depth, sorting and
    // positions are the raycaster's to fill (index is renumbered by RaycastAll).
    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    // The camera whose view the hits belong to; null for screen-space overlay.
    virtual Camera* eventCamera() const = 0;
    // Higher values sort first. INT_MIN means "no priority": cameras decide by their depth.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }
    // The root raycaster of nested canvases: hits of raycasters with the same root compare by depth.
    virtual BaseRaycaster* rootRaycaster() { return this; }

    // Enabled raycasters of `world` (every world when null), in registration order.
    static std::vector<BaseRaycaster*> RegisteredRaycasters(const World* world = nullptr);
    // The same, appended to `out` as handles (no allocation once `out` has grown).
    static void AppendRegistered(const World* world, std::vector<Handle<BaseRaycaster>>& out);

protected:
    BaseRaycaster() = default;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tessary
