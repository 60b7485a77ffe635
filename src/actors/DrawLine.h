#pragma once
// DrawLine: straight connector lines between two UI elements, drawn with line images kept below
// this object (hidden ones are reused before new copies of the line template are made). Each line
// style is a sprite of lineSpriteList.
#include <memory>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Image;
class RectTransform;
class Sprite;

class DrawLine : public Behaviour {
    TESSARY_COMPONENT(DrawLine, Behaviour)

public:
    Handle<Image> lineImage;        // the line image template
    Handle<SceneObject> lineObj;    // used when there is no image template
    std::vector<std::shared_ptr<Sprite>> lineSpriteList;

    // Lays a line from start to end (vertical = 1: a vertical line image, else horizontal) and
    // shows it; null when there is no template to copy. A style index outside lineSpriteList logs
    // an error and the line is drawn without a sprite.
    SceneObject* ShowDrawLine(int index, RectTransform* start, RectTransform* end, int vertical);
    void HideAllLine();
    // The first hidden child, else a new copy of the template under this object.
    SceneObject* GetLineObj();

    static void Reflect(ClassBuilder<DrawLine>& c);
};

}  // namespace tessary
