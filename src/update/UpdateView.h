#pragma once
#include <string>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Image;
class Text;

// UpdateView: a minimal progress view for update screens built differently (not used by the start-up
// flow): a background and a filled image and one text, all set on the component.
class UpdateView : public Behaviour {
    TESSARY_COMPONENT(UpdateView, Behaviour)

public:
    Handle<Image> bg;
    Handle<Image> process;
    Handle<Text> showtext;

    void SetProgress(float value, const std::string& text);
    void ShowText(const std::string& text);
    void SetProgressExt(float value);

    static void Reflect(ClassBuilder<UpdateView>& c);
};

}  // namespace tessary
