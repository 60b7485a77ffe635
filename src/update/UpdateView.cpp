/*
 * Shows a progress value as the fill of an image and a text as a label. SetProgress sets both
 * through the two single setters, so a change to either setter also reaches it.
 */
#include "update/UpdateView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tessary {

void UpdateView::SetProgress(float value, const std::string& text) {
    SetProgressExt(value);
    ShowText(text);
}

void UpdateView::ShowText(const std::string& text) {
    // A label that is unset or gone is skipped, so a view without one still works.
    if (Text* label = showtext.TryGet()) label->SetText(text);
}

void UpdateView::SetProgressExt(float value) {
    if (Image* image = process.TryGet()) image->SetFillAmount(value);
}

void UpdateView::Reflect(ClassBuilder<UpdateView>& c) {
    c.Doc("A minimal progress view: a background, a filled image and a text.");
    c.Field("bg", &UpdateView::bg);
    c.Field("process", &UpdateView::process);
    c.Field("showtext", &UpdateView::showtext);
    c.Method("SetProgress", &UpdateView::SetProgress).Args({"value", "text"});
    c.Method("ShowText", &UpdateView::ShowText).Args({"text"});
    c.Method("SetProgressExt", &UpdateView::SetProgressExt).Args({"value"});
}

}  // namespace tessary
