#pragma once
// AutoSizer: keeps an interface root rectangle out of the strip a screen notch covers. When the
// scripts call SetUISize, the rectangle spans the full width and the screen height less the covered
// strip, from the bottom up:
//
//   covered = API level > 27 ? screen height - whole pixels of the safe area's height : whole notchSize.y
//   anchors (0, 0) - (1, (size.y - covered) / size.y), anchored position (0, 0)
//
// `size` is the screen size, read again at each SetUISize so that a change of resolution or
// orientation since the component was made is taken into account.
#include "platform/math/Vector2.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class RectTransform;

class AutoSizer : public Behaviour {
    TESSARY_COMPONENT(AutoSizer, Behaviour)

public:
    Vector2 size;
    Vector2 notchSize;

    // Only `h` is used.
    void SetNotchSize(float w, float h);
    void SetUISize();
    // The component's layout rectangle (looked up once); null on an object without one.
    RectTransform* CacheRectTransform();

    static void Reflect(ClassBuilder<AutoSizer>& c);

protected:
    void Awake() override;

private:
    RectTransform* _cacheRectTransform = nullptr;
    bool looked_ = false;
};

}  // namespace tessary
