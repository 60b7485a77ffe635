/*
 * Describes the UI module's types to the class registry, so that scripts and other users of
 * reflection can reach them by name. RegisterUIClasses is the entry point and does its work once.
 * It runs in order of dependency: the modules that UI builds on, then value types, enums and event
 * classes, then the components from base to derived. Event classes share one template that adapts
 * script functions to typed listeners.
 */
#include "platform/ui/UIRegistration.h"

#include <cstdint>
#include <string_view>

#include "platform/events/EventsRegistration.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/render/RenderRegistration.h"
#include "platform/scene/SceneReflection.h"
#include "platform/script/LuaFunction.h"
#include "platform/text/TextRegistration.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace tessary {
namespace {

// An event class for scripts: listeners are script functions; AddListener returns an id for
// RemoveListener (two conversions of one script function are different references).
template <class... Ts>
struct EventBinding {
    using E = Event<Ts...>;
    // A static function taking the event as its first parameter, so the registry can offer it as a
    // method of the event although Event itself knows nothing of script functions.
    static std::int64_t AddListener(E& e, LuaFunction fn) {
        // The listener captures its own copy of fn, so it does not depend on the parameter, which
        // is gone when the event fires. The id is handed out as a signed integer and must be kept
        // by the script, as it is the only way to remove this one listener again.
        return static_cast<std::int64_t>(e.AddListener([fn](Ts... values) { fn.Call(values...); }).value);
    }
    static bool RemoveListener(E& e, std::int64_t id) {
        // Reverses the cast made in AddListener. The conversion there and back keeps all 64 bits,
        // so even an id that looked negative to the script names the same listener.
        return e.RemoveListener(ListenerId{static_cast<std::uint64_t>(id)});
    }
    // The first two methods go through the adapters above, while the rest bind straight to the
    // event's own members. Invoke therefore takes the event's argument types, for example one bool
    // for Event<bool>.
    static void Reflect(ClassBuilder<E>& c) {
        c.Doc("A list of listeners called in the order they were added.");
        c.Method("AddListener", &EventBinding::AddListener).Args({"call"}).Doc("returns the listener's id");
        c.Method("RemoveListener", &EventBinding::RemoveListener).Args({"id"});
        c.Method("RemoveAllListeners", &E::RemoveAllListeners);
        c.Method("GetListenerCount", &E::GetListenerCount);
        c.Method("Invoke", &E::Invoke);
    }
    // Each argument list makes a separate C++ class, so each needs its own registered name.
    static void Register(std::string_view name) {
        ClassRegistry::Instance().Register<E>(name, &EventBinding::Reflect);
    }
};

void RegisterValuesAndEnums() {
    ClassRegistry& r = ClassRegistry::Instance();
    // These enums don't belong to a class, so they are registered on the registry itself; nested
    // ones such as Navigation::Mode are described inside their class.
    r.Enum<RenderMode>("RenderMode")
        .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace);
    r.Enum<CanvasUpdate>("CanvasUpdate")
        .Value("Prelayout", CanvasUpdate::Prelayout)
        .Value("Layout", CanvasUpdate::Layout)
        .Value("PostLayout", CanvasUpdate::PostLayout)
        .Value("PreRender", CanvasUpdate::PreRender)
        .Value("LatePreRender", CanvasUpdate::LatePreRender);
    r.Register<RectOffset>("RectOffset", [](ClassBuilder<RectOffset>& c) {
        c.ValueType().Doc("Padding of a layout group.");
        c.Constructor<>();
        c.Constructor<int, int, int, int>().Args({"left", "right", "top", "bottom"});
        c.Field("left", &RectOffset::left);
        c.Field("right", &RectOffset::right);
        c.Field("top", &RectOffset::top);
        c.Field("bottom", &RectOffset::bottom);
        // Registered without a setter, unlike the four fields above: a caller changes the sides
        // and reads these.
        c.Property("horizontal", &RectOffset::horizontal);
        c.Property("vertical", &RectOffset::vertical);
    });
    r.Register<ColorBlock>("ColorBlock", [](ClassBuilder<ColorBlock>& c) {
        c.ValueType().Doc("The colours of a selectable's states.");
        c.Constructor<>();
        c.Field("normalColor", &ColorBlock::normalColor);
        c.Field("highlightedColor", &ColorBlock::highlightedColor);
        c.Field("pressedColor", &ColorBlock::pressedColor);
        c.Field("selectedColor", &ColorBlock::selectedColor);
        c.Field("disabledColor", &ColorBlock::disabledColor);
        c.Field("colorMultiplier", &ColorBlock::colorMultiplier);
        c.Field("fadeDuration", &ColorBlock::fadeDuration);
        // Belongs to the type, not to a value, so it is read without having a ColorBlock at hand.
        c.StaticProperty("defaultColorBlock", &ColorBlock::defaultColorBlock);
    });
    // A selectable's other state settings: described for cloning, not shown to scripts or files.
    r.Register<SpriteState>("SpriteState", [](ClassBuilder<SpriteState>& c) {
        c.ValueType().Doc("The sprites of a selectable's states (SpriteSwap).");
        c.Field("highlightedSprite", &SpriteState::highlightedSprite);
        c.Field("pressedSprite", &SpriteState::pressedSprite);
        c.Field("selectedSprite", &SpriteState::selectedSprite);
        c.Field("disabledSprite", &SpriteState::disabledSprite);
    });
    r.Register<AnimationTriggers>("AnimationTriggers", [](ClassBuilder<AnimationTriggers>& c) {
        c.ValueType().Doc("The trigger names of a selectable's states (Animation).");
        c.Field("normalTrigger", &AnimationTriggers::normalTrigger);
        c.Field("highlightedTrigger", &AnimationTriggers::highlightedTrigger);
        c.Field("pressedTrigger", &AnimationTriggers::pressedTrigger);
        c.Field("selectedTrigger", &AnimationTriggers::selectedTrigger);
        c.Field("disabledTrigger", &AnimationTriggers::disabledTrigger);
    });
    r.Register<Navigation>("Navigation", [](ClassBuilder<Navigation>& c) {
        c.ValueType().Doc("How a selectable takes part in selection.");
        // The nested enum is described before the field that is typed with it.
        c.Enum<Navigation::Mode>("Mode")
            .Value("None", Navigation::Mode::None)
            .Value("Horizontal", Navigation::Mode::Horizontal)
            .Value("Vertical", Navigation::Mode::Vertical)
            .Value("Automatic", Navigation::Mode::Automatic)
            .Value("Explicit", Navigation::Mode::Explicit);
        c.Field("mode", &Navigation::mode);
    });
    // Registered under a flat name, without the Dropdown scope it has in C++, so the name must
    // stay unique among the registered classes.
    r.Register<Dropdown::OptionData>("OptionData", [](ClassBuilder<Dropdown::OptionData>& c) {
        c.ValueType().Doc("One option of a dropdown: a text and a sprite.");
        c.Constructor<>();
        c.Constructor<std::string>().Args({"text"});
        c.Field("text", &Dropdown::OptionData::text);
        c.Field("image", &Dropdown::OptionData::image);
    });
    // One line for each argument list in use: Toggle::onValueChanged, an Event<bool>, is reached
    // as EventBool. A member with a new argument list needs a line here as well.
    EventBinding<>::Register("Event");
    EventBinding<bool>::Register("EventBool");
    EventBinding<int>::Register("EventInt");
    EventBinding<float>::Register("EventFloat");
    EventBinding<Vector2>::Register("EventVector2");
}

}  // namespace

void RegisterUIClasses() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call that comes back here during the registrations returns
    // at once instead of registering everything twice.
    registered = true;
    // UIBehaviour derives from the scene's Behaviour, so the scene classes have to come before any
    // UI component.
    RegisterSceneClasses();
    // Render, events and text classes first: UI members are typed with them.
    RegisterRenderClasses();
    RegisterEventsClasses();
    RegisterTextClasses();
    // Has to precede the components, whose properties use these types: Toggle, for instance,
    // exposes its event.
    RegisterValuesAndEnums();
    // Bases before derived classes: members are collected through the chain.
    RegisterComponent<UIBehaviour>();
    RegisterComponent<RectTransform>();
    RegisterComponent<Canvas>();
    RegisterComponent<CanvasGroup>();
    RegisterComponent<CanvasScaler>();
    RegisterComponent<LayoutElement>();
    RegisterComponent<LayoutGroup>();
    RegisterComponent<HorizontalOrVerticalLayoutGroup>();
    RegisterComponent<HorizontalLayoutGroup>();
    RegisterComponent<VerticalLayoutGroup>();
    RegisterComponent<GridLayoutGroup>();
    RegisterComponent<ContentSizeFitter>();
    RegisterComponent<Graphic>();
    RegisterComponent<MaskableGraphic>();
    RegisterComponent<Image>();
    RegisterComponent<RawImage>();
    // Text derives from MaskableGraphic and so has to stay below it. A new component likewise goes
    // anywhere after its own base.
    RegisterComponent<Text>();
    RegisterComponent<Mask>();
    RegisterComponent<RectMask2D>();
    // Base of Toggle, whose inherited members are found only if this is already registered.
    RegisterComponent<Selectable>();
    RegisterComponent<Button>();
    RegisterComponent<Toggle>();
    // May follow Toggle although Toggle has a property holding a ToggleGroup handle: the order
    // among components is set by inheritance, not by the types of their members.
    RegisterComponent<ToggleGroup>();
    RegisterComponent<Dropdown>();
    RegisterComponent<Scrollbar>();
    RegisterComponent<Slider>();
    RegisterComponent<ScrollRect>();
    RegisterComponent<GraphicRaycaster>();
}

}  // namespace tessary
