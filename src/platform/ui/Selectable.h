#pragma once
// Selectable: the base of the interactive widgets - interactable state, pointer and selection
// tracking, and the visual transition between the states
//
//   Disabled (not interactable, or a CanvasGroup above forbids interaction)
//   Pressed (pointer down on it) > Selected (the event system's selection) > Highlighted (pointer
//   inside) > Normal
//
// Transitions: ColorTint cross-fades the target graphic's canvas-renderer colour to the state's
// colour * colorMultiplier over fadeDuration (unscaled; at once when enabling or disabling);
// SpriteSwap sets the target Image's overrideSprite to the state's sprite (none for Normal);
// Animation records the state's trigger name (lastAnimationTrigger) for an animator to play.
// A pointer down with the left button selects the object in the event system unless navigation is
// None. Directional navigation (move events) is not part of this widget set.
#include <memory>
#include <string>

#include "platform/events/EventHandlers.h"
#include "platform/math/Color.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Graphic;
class Image;
class Sprite;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    static ColorBlock defaultColorBlock() { return {}; }
    friend bool operator==(const ColorBlock& a, const ColorBlock& b) {
        return a.normalColor.Equals(b.normalColor) && a.highlightedColor.Equals(b.highlightedColor) &&
               a.pressedColor.Equals(b.pressedColor) && a.selectedColor.Equals(b.selectedColor) &&
               a.disabledColor.Equals(b.disabledColor) && a.colorMultiplier == b.colorMultiplier &&
               a.fadeDuration == b.fadeDuration;
    }
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string selectedTrigger = "Selected";
    std::string disabledTrigger = "Disabled";
};

struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    TESSARY_COMPONENT(Selectable, UIBehaviour)

public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    Selectable() = default;

    static void Reflect(ClassBuilder<Selectable>& c);

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // interactable and allowed by the canvas groups above.
    virtual bool IsInteractable() const;
    Transition transition() const { return transition_; }
    void SetTransition(Transition transition);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& colors);
    const SpriteState& spriteState() const { return spriteState_; }
    void SetSpriteState(const SpriteState& state);
    const AnimationTriggers& animationTriggers() const { return animationTriggers_; }
    void SetAnimationTriggers(const AnimationTriggers& triggers) { animationTriggers_ = triggers; }
    const Navigation& navigation() const { return navigation_; }
    void SetNavigation(const Navigation& navigation) { navigation_ = navigation; }
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    // The target graphic when it is an Image.
    Image* image() const;

    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return isPointerInside_; }
    bool isPointerDown() const { return isPointerDown_; }
    bool hasSelection() const { return hasSelection_; }
    const std::string& lastAnimationTrigger() const { return lastTrigger_; }

    // Selects this object in the current event system.
    virtual void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnCanvasGroupChanged() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState();
    // A setting changed: show the current state.
    void OnSetProperty() { DoStateTransition(currentSelectionState(), false); }

private:
    void InstantClearState();
    void StartColorTween(const Color& target, bool instant);
    void DoSpriteSwap(const std::shared_ptr<Sprite>& sprite);

    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    SpriteState spriteState_;
    AnimationTriggers animationTriggers_;
    Navigation navigation_;
    Handle<Graphic> targetGraphic_;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
    std::string lastTrigger_;
};

}  // namespace tessary
