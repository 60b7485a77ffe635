#pragma once
// Dropdown: a choice among options (text and sprite), shown in a caption.
//
// value is clamped to the options (-1 .. n - 1 with a placeholder, else 0 .. n - 1); setting it to
// the current value, or with no options, does nothing; otherwise the caption refreshes and
// onValueChanged runs. RefreshShownValue writes the chosen option's text into captionText and its
// sprite into captionImage (enabled only with a sprite); the placeholder shows while value is -1.
//
// The list: a click or submit shows it (Show) when a valid template is set - an inactive rectangle
// with a Toggle somewhere below it (the item; itemText and itemImage, when set, lie inside the item).
// Show copies the template beside it as "Dropdown List", makes one copy of the item per option
// ("Item <i>: <text>") stacked downwards from the item's place with the current value's toggle on,
// and puts a full-screen "Blocker" under the root canvas behind the list. Choosing an item sets
// value and hides the list; a click on the blocker or a cancel hides it.
#include <memory>
#include <string>
#include <vector>

#include "platform/events/EventHandlers.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Graphic;
class Image;
class RectTransform;
class SceneObject;
class Sprite;
class Text;
class Toggle;

class Dropdown : public Selectable,
                 public IPointerClickHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
    TESSARY_COMPONENT(Dropdown, Selectable)

public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
        OptionData() = default;
        explicit OptionData(std::string t, std::shared_ptr<Sprite> i = nullptr)
            : text(std::move(t)), image(std::move(i)) {}
        explicit OptionData(std::shared_ptr<Sprite> i) : image(std::move(i)) {}
        friend bool operator==(const OptionData&, const OptionData&) = default;
    };

    Dropdown() = default;

    static void Reflect(ClassBuilder<Dropdown>& c);

    RectTransform* templateRect() const;
    void SetTemplate(RectTransform* rect);
    Text* captionText() const;
    void SetCaptionText(Text* text);
    Image* captionImage() const;
    void SetCaptionImage(Image* image);
    Graphic* placeholder() const;
    void SetPlaceholder(Graphic* graphic);
    Text* itemText() const;
    void SetItemText(Text* text);
    Image* itemImage() const;
    void SetItemImage(Image* image);
    float alphaFadeSpeed() const { return alphaFadeSpeed_; }
    void SetAlphaFadeSpeed(float speed) { alphaFadeSpeed_ = speed; }

    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(std::vector<OptionData> options);
    int value() const { return value_; }
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }

    Event<int> onValueChanged;

    void RefreshShownValue();
    void AddOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<std::string>& options);
    void AddOptions(const std::vector<std::shared_ptr<Sprite>>& options);
    void ClearOptions();

    void Show();
    void Hide();
    bool IsExpanded() const { return !list_.IsNull(); }
    // The list while shown (null otherwise).
    SceneObject* list() const { return list_.TryGet(); }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;

protected:
    void Start() override { RefreshShownValue(); }
    void OnDisable() override;

private:
    void Set(int value, bool sendCallback);
    Toggle* FindItemToggle() const;
    void OnSelectItem(int index);

    Handle<RectTransform> template_;
    Handle<Text> captionText_;
    Handle<Image> captionImage_;
    Handle<Graphic> placeholder_;
    Handle<Text> itemText_;
    Handle<Image> itemImage_;
    float alphaFadeSpeed_ = 0.15f;
    std::vector<OptionData> options_;
    int value_ = 0;
    Handle<SceneObject> list_;
    Handle<SceneObject> blocker_;
};

}  // namespace tessary
