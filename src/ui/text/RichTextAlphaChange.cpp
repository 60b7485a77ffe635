/*
 * Listens for a text's vertices being marked dirty and rewrites the alpha digits in its colour
 * tags from its current colour. Registration lasts from OnEnable to OnDisable, and the text is set
 * again only when a digit really changed.
 */
#include "ui/text/RichTextAlphaChange.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "ui/text/RichTextAlpha.h"

namespace tessary {

const std::string RichTextAlphaChange::RichColorReg(RichTextAlpha::kColorPattern);

void RichTextAlphaChange::OnEnable() {
    // The text found here stays in Txt. If there is none, nothing is registered until the next
    // enable.
    if (Txt.IsNull()) Txt = sceneObject()->GetComponent<Text>();
    Text* text = Txt.TryGet();
    if (!text) return;
    registeredWith_ = text;
    callback_ = text->RegisterDirtyVerticesCallback([this] { OnTextVerticesDirty(); });
}

void RichTextAlphaChange::OnDisable() {
    // Uses the remembered text, because Txt is public and may point elsewhere by now.
    if (Text* text = registeredWith_.TryGet()) text->UnregisterDirtyVerticesCallback(callback_);
    registeredWith_ = Handle<Text>();
    callback_ = ListenerId{};
}

void RichTextAlphaChange::OnTextVerticesDirty() {
    Text* text = Txt.TryGet();
    // Setting the rewritten text marks the vertices dirty again: that notification finds nothing to do.
    if (!text || rewriting_) return;
    // Works on a copy, so that SetText can still see that the text differs.
    std::string value = text->text();
    if (!RichTextAlpha::Rewrite(value, RichTextAlpha::HexAlpha(text->color().a))) return;
    rewriting_ = true;
    text->SetText(value);
    rewriting_ = false;
}

// ---- reflection
void RichTextAlphaChange::Reflect(ClassBuilder<RichTextAlphaChange>& c) {
    c.Doc("Keeps the alpha digits of a text's colour tags equal to the text's alpha.");
    c.StaticField("RichColorReg", &RichTextAlphaChange::RichColorReg).Doc("the colour tag pattern");
    c.StaticField("ColorMax", &RichTextAlphaChange::ColorMax);
    c.Field("Txt", &RichTextAlphaChange::Txt).Doc("the text (its own when unset)");
    c.Field("_prevAlpha", &RichTextAlphaChange::_prevAlpha, kUsageScript);
    c.Field("_hexAlpha", &RichTextAlphaChange::_hexAlpha, kUsageScript);
    // Can also be called directly; it acts on whatever Txt refers to at that moment.
    c.Method("OnTextVerticesDirty", &RichTextAlphaChange::OnTextVerticesDirty);
}

}  // namespace tessary
