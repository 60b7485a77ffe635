// [ui/text] Instantiate copies every cloned and saved property of the text widgets, as their
// reflection describes them.
#include <gtest/gtest.h>

#include <memory>

#include "../../platform/scene/CloneCheck.h"
#include "platform/scene/World.h"
#include "platform/render/Material.h"
#include "platform/text/TestFont.h"
#include "platform/time/Clock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/text/BestFitText.h"
#include "ui/text/HrefText.h"
#include "ui/text/RichTextAlphaChange.h"
#include "ui/text/StrictText.h"
#include "ui/text/TextTypes.h"
#include "ui/text/UIText.h"

namespace tessary {
namespace {

// Runs the shared clone check over five text component types and adds a failure for each message
// it returns, so one run lists the trouble of every type instead of stopping at the first. The
// types are registered and the world is made current through its scope before the check creates
// objects in it.
TEST(TextCloneTest, TextWidgetsAreCopiedAsTheirReflectionDescribesThem) {
    RegisterUiTextTypes();
    World world(std::make_shared<ManualClock>());
    World::Scope scope(world);
    // The check works on erased pointers. The font is turned into a Font pointer before the
    // erasure, so that a cast back from void to Font gets the address of the right base.
    const testing::SharedMakers makers = {
        {"Material",
         [] { return std::shared_ptr<void>(std::make_shared<Material>(*Graphic::defaultGraphicMaterial())); }},
        {"Font", [] { return std::shared_ptr<void>(std::shared_ptr<Font>(std::make_shared<TestFont>())); }},
    };
    for (const ComponentType* type : {&HrefText::StaticType(), &BestFitText::StaticType(), &StrictText::StaticType(),
                                      &RichTextAlphaChange::StaticType(), &UIText::StaticType()}) {
        for (const std::string& failure : testing::CheckClone(world, *type, RectTransform::StaticType(), makers))
            ADD_FAILURE() << failure;
    }
}

}  // namespace
}  // namespace tessary
