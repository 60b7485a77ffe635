/*
 * Uses the object's direct children as a pool in which an inactive child counts as free.
 * ShowDrawLine takes a line from GetLineObj, sets its sprite, lays it between the two elements and
 * activates it, which marks it as taken. HideAllLine frees the whole pool again without destroying
 * anything.
 */
#include "actors/DrawLine.h"

#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

// The child is returned still hidden, so a second call before it is activated returns the same
// one. Any hidden direct child qualifies, whatever it is, so unrelated objects should not be kept
// here.
SceneObject* DrawLine::GetLineObj() {
    Transform* self = transform();
    for (int i = 0; i < self->childCount(); ++i) {
        SceneObject* child = self->GetChild(i)->sceneObject();
        if (!child->activeSelf()) return child;
    }
    const SceneObject* source = nullptr;
    // The image template wins when both templates are set.
    if (const Image* image = lineImage.TryGet())
        source = image->sceneObject();
    else
        source = lineObj.TryGet();
    if (!source) {
        Log::Error("DrawLine: no line template on " + sceneObject()->name());
        return nullptr;
    }
    return sceneObject()->world()->Instantiate(*source, self);
}

SceneObject* DrawLine::ShowDrawLine(int index, RectTransform* start, RectTransform* end, int vertical) {
    if (!start || !end) {
        Log::Error("DrawLine.ShowDrawLine: start and end are needed");
        return nullptr;
    }
    SceneObject* line = GetLineObj();
    if (!line) return nullptr;
    Image* image = line->GetComponent<Image>();
    if (!image) image = line->GetComponentInChildren<Image>(true);
    if (image) {
        if (index >= 0 && index < static_cast<int>(lineSpriteList.size())) {
            image->SetSprite(lineSpriteList[static_cast<std::size_t>(index)]);
        } else {
            // A reused line must not keep the style of its previous use.
            Log::ErrorF("DrawLine.ShowDrawLine: no line sprite {0} (the list has {1})", index, lineSpriteList.size());
            image->SetSprite(nullptr);
        }
    }
    if (auto* rect = dynamic_cast<RectTransform*>(line->transform())) {
        // The anchored positions are used without conversion, so start, end and the line need a
        // common frame of reference.
        const Vector2 a = start->anchoredPosition();
        const Vector2 b = end->anchoredPosition();
        const float d = Vector2::Distance(a, b);
        // Centred on the midpoint with length d, the line reaches both ends if its pivot is in its
        // middle.
        rect->SetAnchoredPosition((a + b) / 2.0f);
        float angle;
        if (vertical == 1) {
            // Only the length changes; the width stays as the template or the last use left it.
            angle = Vector2::SignedAngle(a - b, Vector2::up());
            rect->SetSizeDelta({rect->sizeDelta().x, d});
        } else {
            // From (0, 0) to (100, 0), a - b points left, so the angle is 0 and the line is 100
            // wide at (50, 0).
            angle = Vector2::SignedAngle(a - b, Vector2::left());
            rect->SetSizeDelta({d, rect->sizeDelta().y});
        }
        // The signed angle runs from the line to the image's axis; negating it turns the image
        // onto the line, with its left side (its top when vertical) towards start.
        rect->SetLocalRotation(Quaternion::AngleAxis(-angle, Vector3::forward()));
    }
    // Activated last, when sprite and layout are complete.
    line->SetActive(true);
    return line;
}

void DrawLine::HideAllLine() {
    Transform* self = transform();
    for (int i = 0; i < self->childCount(); ++i) self->GetChild(i)->sceneObject()->SetActive(false);
}

void DrawLine::Reflect(ClassBuilder<DrawLine>& c) {
    c.Doc("Connector lines between UI elements from a pool of line images below it.");
    c.Field("lineImage", &DrawLine::lineImage).Doc("the line image template");
    c.Field("lineObj", &DrawLine::lineObj).Doc("template used without a line image");
    c.Field("lineSpriteList", &DrawLine::lineSpriteList).Doc("one sprite per line style");
    c.Method("ShowDrawLine", &DrawLine::ShowDrawLine).Args({"index", "startRect", "endRect", "vertical"});
    c.Method("HideAllLine", &DrawLine::HideAllLine);
    c.Method("GetLineObj", &DrawLine::GetLineObj);
}

}  // namespace tessary
