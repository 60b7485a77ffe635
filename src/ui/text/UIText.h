#pragma once
// UIText: on its first frame, sets its text component (showtext, its own when unset) to the
// language table's entry for textid.
#include <cstdint>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Text.h"

namespace tessary {

template <class T>
class ClassBuilder;

class UIText : public Behaviour {
    TESSARY_COMPONENT(UIText, Behaviour)

public:
    UIText() = default;

    static void Reflect(ClassBuilder<UIText>& c);

    std::int32_t textid = 0;
    Handle<Text> showtext;

protected:
    void Start() override;
};

}  // namespace tessary
