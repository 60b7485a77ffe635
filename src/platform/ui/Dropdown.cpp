/*
 * Keeps a chosen index into a list of options, shows that option in a caption, and builds a pop-up
 * list on demand. Show clones the template, then clones the item inside it once per option, sizes
 * and places the results, and adds a full-canvas blocker behind the list. Picking an item goes
 * through OnSelectItem, which sets the value and closes the list; a click on the blocker, a cancel
 * or disabling the component also ends in Hide. The list and blocker are held by handles, so
 * either may be destroyed elsewhere without leaving a dangling pointer.
 */
#include "platform/ui/Dropdown.h"

#include "platform/events/PointerEventData.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tessary {
namespace {

// The '/'-separated names from `from` (exclusive) down to `to`, or "" when `to` is `from`.
std::string RelativePath(const Transform* from, const Transform* to) {
    // Built from the leaf upwards by putting each parent's name in front: Item, then Content/Item,
    // then Viewport/Content/Item. The name of `from` is left out, so the path still fits a copy
    // whose root was renamed.
    std::string path;
    for (const Transform* t = to; t && t != from; t = t->parent())
        path = t->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// Finds the component in a copied subtree that sits where `original` sits in the source subtree.
// Gives null when `original` is null or outside originalRoot, or when the path or component is not
// found in the copy.
template <class T>
T* Counterpart(const Transform* originalRoot, const T* original, Transform* copyRoot) {
    if (!original || !original->transform()->IsChildOf(originalRoot)) return nullptr;
    Transform* t = copyRoot->Find(RelativePath(originalRoot, original->transform()));
    return t ? t->sceneObject()->template GetComponent<T>() : nullptr;
}

}  // namespace

// ---- references

RectTransform* Dropdown::templateRect() const { return template_.TryGet(); }
void Dropdown::SetTemplate(RectTransform* rect) { template_ = rect; }
Text* Dropdown::captionText() const { return captionText_.TryGet(); }
void Dropdown::SetCaptionText(Text* text) {
    captionText_ = text;
    RefreshShownValue();
}
Image* Dropdown::captionImage() const { return captionImage_.TryGet(); }
void Dropdown::SetCaptionImage(Image* image) {
    captionImage_ = image;
    RefreshShownValue();
}
Graphic* Dropdown::placeholder() const { return placeholder_.TryGet(); }
void Dropdown::SetPlaceholder(Graphic* graphic) {
    placeholder_ = graphic;
    RefreshShownValue();
}
Text* Dropdown::itemText() const { return itemText_.TryGet(); }
// Item references are used when Show builds a list, so unlike the caption setters there is nothing
// to refresh here.
void Dropdown::SetItemText(Text* text) { itemText_ = text; }
Image* Dropdown::itemImage() const { return itemImage_.TryGet(); }
void Dropdown::SetItemImage(Image* image) { itemImage_ = image; }

// ---- value and options

void Dropdown::SetOptions(std::vector<OptionData> options) {
    options_ = std::move(options);
    RefreshShownValue();
}

void Dropdown::Set(int value, bool sendCallback) {
    if (value == value_ || options_.empty()) return;
    // The lower bound is -1, meaning no choice, only when a placeholder exists. With three
    // options, 7 becomes 2, and -5 becomes -1 with a placeholder or 0 without one.
    value_ = Mathf::Clamp(value, placeholder() ? -1 : 0, static_cast<int>(options_.size()) - 1);
    RefreshShownValue();
    if (sendCallback) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    const OptionData* data = nullptr;
    // Clamps for display only: with value_ at 5 and three options, the caption shows the last one
    // while value_ stays 5. A negative value or an empty list leaves data null, which blanks the
    // caption.
    if (!options_.empty() && value_ >= 0)
        data = &options_[static_cast<std::size_t>(
            Mathf::Clamp(value_, 0, static_cast<int>(options_.size()) - 1))];
    if (Text* caption = captionText()) caption->SetText(data ? data->text : std::string());
    if (Image* image = captionImage()) {
        image->SetSprite(data ? data->image : nullptr);
        image->SetEnabled(image->sprite() != nullptr);
    }
    if (Graphic* p = placeholder()) p->SetEnabled(options_.empty() || value_ == -1);
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    for (const std::string& text : options) options_.emplace_back(text);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::shared_ptr<Sprite>>& options) {
    for (const auto& sprite : options) options_.emplace_back(sprite);
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    // Assigned directly because Set ignores every value while there are no options. No callback is
    // sent.
    value_ = placeholder() ? -1 : 0;
    RefreshShownValue();
}

// ---- the list

Toggle* Dropdown::FindItemToggle() const {
    const RectTransform* t = templateRect();
    return t ? t->sceneObject()->GetComponentInChildren<Toggle>(true) : nullptr;
}

void Dropdown::Show() {
    if (!IsActive() || !IsInteractable() || IsExpanded()) return;
    RectTransform* tmpl = templateRect();
    Toggle* item = FindItemToggle();
    // The item must lie below the template, since its clones go under its parent, which needs a
    // RectTransform. The item's text and image must lie inside the item, or their counterparts
    // could not be found in each clone.
    if (!tmpl || !item || item->transform() == tmpl || !RectTransform::Of(item->transform()->parent()) ||
        (itemText() && !itemText()->transform()->IsChildOf(item->transform())) ||
        (itemImage() && !itemImage()->transform()->IsChildOf(item->transform()))) {
        Log::Error(
            Format("The dropdown template of '{0}' is not valid. The template must have a child GameObject "
                   "with a Toggle component serving as the item.",
                   name()));
        return;
    }
    Canvas* rootCanvas = nullptr;
    if (Canvas* c = GetComponentInParent<Canvas>()) rootCanvas = c->rootCanvas();
    // Checked before anything is created, so returning here leaves nothing to undo.
    if (!rootCanvas) return;
    World& w = *world();

    // The template is active only while it is cloned, so the copy starts active. The copy becomes
    // a sibling of the template.
    tmpl->sceneObject()->SetActive(true);
    SceneObject* list = w.Instantiate(*tmpl->sceneObject(), tmpl->parent(), false);
    tmpl->sceneObject()->SetActive(false);
    list->SetName("Dropdown List");
    list_ = list;
    // The list draws and receives the pointer above everything else of the canvas.
    Canvas* listCanvas = list->GetComponent<Canvas>();
    if (!listCanvas) listCanvas = list->AddComponent<Canvas>();
    listCanvas->SetOverrideSorting(true);
    listCanvas->SetSortingOrder(30000);
    if (!list->GetComponent<GraphicRaycaster>()) list->AddComponent<GraphicRaycaster>();

    RectTransform* listRect = RectTransform::Of(list->transform());
    // From here on the work is done on the list's own copy of the item, and its parent is the
    // content that will hold the options.
    Toggle* itemCopy = Counterpart(tmpl->transform(), item, list->transform());
    RectTransform* itemRect = itemCopy ? RectTransform::Of(itemCopy->transform()) : nullptr;
    RectTransform* content = itemRect ? RectTransform::Of(itemRect->parent()) : nullptr;
    if (!listRect || !content) {
        // Names along the item's path are not unique: its copy cannot be told apart.
        Log::Error(
            Format("The dropdown template of '{0}' is not valid: the item's path is ambiguous", name()));
        DestroyImmediate(list);
        list_ = nullptr;
        return;
    }
    const Rect contentRect = content->rect();
    const Rect itemTemplateRect = itemRect->rect();
    const Vector2 itemLocal(itemRect->localPosition());
    // These are the margins between the item and the content edges, both taken relative to the
    // content's pivot. With content y from -30 to 0, item y from -10 to 10 and the item at local y
    // -15, the minimum offset is 5 and the maximum is -5.
    const Vector2 offsetMin = itemTemplateRect.min() - contentRect.min() + itemLocal;
    const Vector2 offsetMax = itemTemplateRect.max() - contentRect.max() + itemLocal;
    const Vector2 itemSize = itemTemplateRect.size();
    const Text* textInItem = Counterpart(tmpl->transform(), itemText(), list->transform());
    const Image* imageInItem = Counterpart(tmpl->transform(), itemImage(), list->transform());

    std::vector<RectTransform*> items;
    // The listeners below capture handles rather than pointers, because they may run after the
    // dropdown or an item is gone.
    const Handle<Dropdown> self(this);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        Toggle* t = w.Instantiate(*itemCopy, content, false);
        t->sceneObject()->SetActive(true);
        t->SetName(Format("Item {0}: {1}", i, options_[i].text));
        if (Text* text = Counterpart(itemCopy->transform(), textInItem, t->transform()))
            text->SetText(options_[i].text);
        if (Image* image = Counterpart(itemCopy->transform(), imageInItem, t->transform())) {
            image->SetSprite(options_[i].image);
            image->SetEnabled(options_[i].image != nullptr);
        }
        // Set before the listener is added, so that marking the current choice does not count as a
        // pick and close the list.
        t->SetIsOn(value_ == static_cast<int>(i));
        const int index = static_cast<int>(i);
        const Handle<Toggle> toggle(t);
        t->onValueChanged.AddListener([self, toggle, index](bool) {
            Dropdown* d = self.TryGet();
            Toggle* tg = toggle.TryGet();
            if (!d || !tg) return;
            // Clicking the option that is already chosen switches its toggle off. It is switched
            // on again, and the pick still goes through so that the list closes.
            if (!tg->isOn()) tg->SetIsOn(true);
            d->OnSelectItem(index);
        });
        items.push_back(RectTransform::Of(t->transform()));
    }
    // The model item stays in the list but hidden; it is not in items, so it adds nothing to the
    // height.
    itemCopy->sceneObject()->SetActive(false);

    const float count = static_cast<float>(items.size());
    Vector2 sizeDelta = content->sizeDelta();
    // Item heights plus both margins. With items 20 high and offsets 5 and -5, three options give
    // 60 + 5 + 5 = 70.
    sizeDelta.y = itemSize.y * count + offsetMin.y - offsetMax.y;
    content->SetSizeDelta(sizeDelta);
    // The list only ever shrinks to its content. A list 150 high over content 70 high loses 80;
    // when the content is taller, the list keeps its height.
    const float extra = listRect->rect().height - content->rect().height;
    if (extra > 0.0f) listRect->SetSizeDelta({listRect->sizeDelta().x, listRect->sizeDelta().y - extra});

    // A list reaching outside the canvas opens the other way.
    const RectTransform* canvasRect = rootCanvas->rectTransform();
    const Rect bounds = canvasRect->rect();
    const auto corners = listRect->GetWorldCorners();
    for (int axis = 0; axis < 2; ++axis) {
        bool outside = false;
        for (const Vector3& corner : corners) {
            // Corners are brought into the canvas's local space, where bounds is expressed. One
            // corner beyond either edge is enough to flip that axis, and an edge that merely
            // touches, within rounding, does not count.
            const float v = canvasRect->InverseTransformPoint(corner)[axis];
            const float lo = bounds.min()[axis], hi = bounds.max()[axis];
            if ((v < lo && !Mathf::Approximately(v, lo)) || (v > hi && !Mathf::Approximately(v, hi))) {
                outside = true;
                break;
            }
        }
        if (outside) RectTransformUtility::FlipLayoutOnAxis(*listRect, axis, false, false);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        RectTransform* r = items[i];
        // Both vertical anchors go to the bottom of the content, so the y position below is
        // measured from there and sizeDelta.y is the item's height. Horizontal anchors are kept.
        r->SetAnchorMin({r->anchorMin().x, 0.0f});
        r->SetAnchorMax({r->anchorMax().x, 0.0f});
        // The first option goes on top. With three items 20 high, a bottom margin of 5 and pivot
        // 0.5, item 0 lands at 5 + 40 + 10 = 55, item 1 at 35 and item 2 at 15.
        r->SetAnchoredPosition(
            {r->anchoredPosition().x,
             offsetMin.y + itemSize.y * (count - 1.0f - static_cast<float>(i)) + itemSize.y * r->pivot().y});
        r->SetSizeDelta({r->sizeDelta().x, itemSize.y});
    }

    // The blocker: a transparent full-canvas button just below the list that closes it.
    SceneObject* blocker = w.CreateObjectWith<RectTransform>("Blocker", rootCanvas->transform());
    RectTransform* br = RectTransform::Of(blocker->transform());
    // Anchors at opposite corners with zero size delta and position make the blocker cover the
    // root canvas exactly, and keep covering it if it is resized.
    br->SetAnchorMin(Vector2::zero());
    br->SetAnchorMax(Vector2::one());
    br->SetSizeDelta(Vector2::zero());
    br->SetAnchoredPosition(Vector2::zero());
    auto* blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->SetOverrideSorting(true);
    // One below the list, 29999, so the list's items get the pointer before the blocker does.
    blockerCanvas->SetSortingOrder(listCanvas->sortingOrder() - 1);
    blocker->AddComponent<GraphicRaycaster>();
    blocker->AddComponent<Image>()->SetColor(Color::clear());
    blocker->AddComponent<Button>()->onClick.AddListener([self] {
        if (Dropdown* d = self.TryGet()) d->Hide();
    });
    blocker_ = blocker;
}

// May be called at any time: a handle that is empty or whose object is gone is skipped, and both
// are cleared so that a second call finds nothing to destroy.
void Dropdown::Hide() {
    if (SceneObject* list = list_.TryGet()) Destroy(list);
    if (SceneObject* blocker = blocker_.TryGet()) Destroy(blocker);
    list_ = nullptr;
    blocker_ = nullptr;
}

void Dropdown::OnSelectItem(int index) {
    SetValue(index);
    // Runs even when the picked option is already the current one, so each pick closes the list.
    Hide();
}

void Dropdown::OnDisable() {
    // The blocker hangs under the root canvas, not under this object, so it would go on covering
    // the canvas if it were not removed here.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerEventData::InputButton::Left) Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }

void Dropdown::OnCancel(BaseEventData&) { Hide(); }

// ---- reflection
void Dropdown::Reflect(ClassBuilder<Dropdown>& c) {
    using ui_detail::kSetting;
    c.Doc("A choice among options shown in a caption, with a list to pick from.");
    // References are exposed as handles. A handle whose target is gone reaches the setter as null.
    c.Property(
         "template", +[](const Dropdown& d) { return Handle<RectTransform>(d.templateRect()); },
         +[](Dropdown& d, Handle<RectTransform> h) { d.SetTemplate(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "captionText", +[](const Dropdown& d) { return Handle<Text>(d.captionText()); },
         +[](Dropdown& d, Handle<Text> h) { d.SetCaptionText(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "captionImage", +[](const Dropdown& d) { return Handle<Image>(d.captionImage()); },
         +[](Dropdown& d, Handle<Image> h) { d.SetCaptionImage(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "placeholder", +[](const Dropdown& d) { return Handle<Graphic>(d.placeholder()); },
         +[](Dropdown& d, Handle<Graphic> h) { d.SetPlaceholder(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "itemText", +[](const Dropdown& d) { return Handle<Text>(d.itemText()); },
         +[](Dropdown& d, Handle<Text> h) { d.SetItemText(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "itemImage", +[](const Dropdown& d) { return Handle<Image>(d.itemImage()); },
         +[](Dropdown& d, Handle<Image> h) { d.SetItemImage(h.TryGet()); })
        .Usage(kSetting);
    c.Property("alphaFadeSpeed", &Dropdown::alphaFadeSpeed, &Dropdown::SetAlphaFadeSpeed).Usage(kSetting);
    // Goes through SetOptions, so the caption is refreshed. Set ignores a value while there are no
    // options, so when both are assigned the options have to come first.
    c.Property(
         "options", +[](const Dropdown& d) { return d.options(); },
         +[](Dropdown& d, const std::vector<OptionData>& o) { d.SetOptions(o); })
        .Usage(kSetting);
    c.Property("value", &Dropdown::value, &Dropdown::SetValue).Usage(kSetting);
    c.Property(
        "onValueChanged", +[](Dropdown& d) { return &d.onValueChanged; });
    c.Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify).Args({"value"});
    c.Method("RefreshShownValue", &Dropdown::RefreshShownValue);
    // AddOptions is overloaded, so the cast is needed to pick one. The text and OptionData
    // versions are registered, the sprite version is not.
    c.Method("AddOptions",
             static_cast<void (Dropdown::*)(const std::vector<std::string>&)>(&Dropdown::AddOptions))
        .Args({"options"});
    c.Method("AddOptions",
             static_cast<void (Dropdown::*)(const std::vector<OptionData>&)>(&Dropdown::AddOptions))
        .Args({"options"});
    c.Method("ClearOptions", &Dropdown::ClearOptions);
    c.Method("Show", &Dropdown::Show);
    c.Method("Hide", &Dropdown::Hide);
    c.Method("IsExpanded", &Dropdown::IsExpanded);
}

}  // namespace tessary
