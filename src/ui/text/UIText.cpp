/*
 * Looks up one language entry at Start and writes it to a text component; nothing here writes it
 * again if the language changes later.
 */
#include "ui/text/UIText.h"

#include "boot/LauguageManager.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

void UIText::Start() {
    // The component found is stored in showtext, so later readers see it too. If there is none,
    // Start ends without a log.
    if (showtext.IsNull()) showtext = sceneObject()->GetComponent<Text>();
    Text* text = showtext.TryGet();
    if (!text) return;
    const LauguageManager* languages = LauguageManager::Instance();
    if (!languages) {
        Log::WarningF("UIText: no LauguageManager is enabled; text {0} of '{1}' is not set", textid,
                      sceneObject()->name());
        return;
    }
    text->SetText(languages->GetLauguage(textid));
}

// ---- reflection
void UIText::Reflect(ClassBuilder<UIText>& c) {
    c.Doc("Fills a text from the language table on its first frame.");
    c.Field("textid", &UIText::textid).Doc("key into the language table");
    c.Field("showtext", &UIText::showtext).Doc("the text component (its own when unset)");
}

}  // namespace tessary
