/*
 * Switches shader values and skeletal animations between two looks. The runner collects the
 * changers below it once, then each frame passes them its direction and, for materials, the
 * seconds elapsed. Material changers compute their values afresh from that time on every call,
 * whereas skeleton changers act only when the direction flips. ChangeStatus just sets the
 * direction and the clock; the visible work happens in the following Update.
 */
#include "actors/TweenChange.h"

#include <cmath>
#include <memory>

#include "platform/anim/SkeletonAnimation.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"

namespace tessary {

// The negated test also catches a negative or NaN duration, which a plain comparison with zero
// would let through.
float TweenChangeMaterialValue::Fraction(const ChangeValueItem& item, float time, bool isTurnOn) {
    // No duration: the change is done at once (time / 0 would give inf or NaN).
    if (!(item.duration > 0.0f)) return isTurnOn ? 1.0f : 0.0f;
    // For a duration of 2 at time 0.5, turning on gives 0.25 and turning off 0.75. The clamp holds
    // the final value once the time has passed the duration.
    return Mathf::Clamp01(isTurnOn ? time / item.duration : (item.duration - time) / item.duration);
}

void TweenChangeMaterialValue::Awake() {
    renderer_ = sceneObject()->GetComponent<Renderer>();
    Graphic* graphic = sceneObject()->GetComponent<Graphic>();
    graphic_ = graphic;
    // The graphic gets its own copy because OnUpdate writes straight into the material; otherwise
    // other users of the same material would change with it.
    if (graphic && graphic->material()) graphic->SetMaterial(std::make_shared<Material>(*graphic->material()));
}

// Looks each name up once and keeps the id, since OnUpdate asks for it for every item in every
// frame.
int TweenChangeMaterialValue::PropertyId(const std::string& name) {
    auto it = ids_.find(name);
    if (it == ids_.end()) it = ids_.emplace(name, Shader::PropertyToID(name)).first;
    return it->second;
}

void TweenChangeMaterialValue::OnUpdate(float time, bool isTurnOn) {
    // Generic over the target, so the property block and the material go through the same item
    // loop.
    auto write = [&](auto& target) {
        for (const auto& item : items) {
            const float f = Fraction(item, time, isTurnOn);
            const int id = PropertyId(item.fieldName);
            switch (item.valueType) {
                case ChangeValueItem::ValueType::Int:
                    // Floor makes integers step downwards: from 0 to 3 at fraction 0.5 the lerp is
                    // 1.5 and 1 is written, so a rising value reaches its end only at fraction 1.
                    target.SetInt(id, static_cast<int>(std::floor(Mathf::Lerp(static_cast<float>(item.iStartValue),
                                                                              static_cast<float>(item.iEndValue), f))));
                    break;
                case ChangeValueItem::ValueType::Float:
                    target.SetFloat(id, Mathf::Lerp(item.fStartValue, item.fEndValue, f));
                    break;
                case ChangeValueItem::ValueType::Color:
                    target.SetColor(id, Color::Lerp(item.cStartValue, item.cEndValue, f));
                    break;
            }
        }
    };
    if (Renderer* r = renderer_.TryGet()) {
        MaterialPropertyBlock block;
        // The block is read before it is written, so that values already in it which no item names
        // are carried along.
        r->GetPropertyBlock(block);
        write(block);
        r->SetPropertyBlock(block);
    }
    if (Graphic* g = graphic_.TryGet()) {
        if (const auto material = g->material()) write(*material);
    }
}

void TweenChangeSkeletonValue::Awake() { skeleton_ = sceneObject()->GetComponent<SkeletonAnimation>(); }

void TweenChangeSkeletonValue::OnUpdate(bool isLerp, bool isTurnOn) {
    const int wanted = isTurnOn ? 1 : 2;
    // The runner calls this every frame; without this test the list would restart each time. The
    // status is stored before the checks below, so a missing skeleton or an empty list is not
    // tried again until the direction changes.
    if (wanted == status) return;
    status = wanted;
    playAnimationNames = isTurnOn ? m_OnAnimationList : m_OffAnimationList;
    SkeletonAnimation* skeleton = skeleton_.TryGet();
    if (!skeleton || playAnimationNames.empty()) return;
    const int last = static_cast<int>(playAnimationNames.size()) - 1;
    // With three names a timed change starts at index 0 and queues 1 and 2; an immediate one
    // starts at index 2, already looping, and the loop below queues nothing.
    playAnimationIndex = isLerp ? 0 : last;
    skeleton->SetAnimation(0, playAnimationNames[static_cast<std::size_t>(playAnimationIndex)], playAnimationIndex == last);
    for (int i = playAnimationIndex + 1; i <= last; ++i) {
        // The delay is the preceding clip's duration less 0.01, so a clip of 1.2 seconds gives
        // 1.19.
        const float previous = skeleton->GetAnimationDuration(playAnimationNames[static_cast<std::size_t>(i - 1)]);
        skeleton->AddAnimation(0, playAnimationNames[static_cast<std::size_t>(i)], i == last, previous - 0.01f);
    }
}

void TweenChangeRunner::Awake() {
    // Collected once: changers added below the object later are not driven, and destroyed ones are
    // skipped through their handles.
    for (auto* m : sceneObject()->GetComponentsInChildren<TweenChangeMaterialValue>()) materials_.emplace_back(m);
    for (auto* s : sceneObject()->GetComponentsInChildren<TweenChangeSkeletonValue>()) skeletons_.emplace_back(s);
}

void TweenChangeRunner::ChangeStatus(bool isDayTime) {
    m_Start = isDayTime;
    // 1000 seconds lies past any duration up to that length, so the clamp in Fraction yields the
    // final value in the next Update.
    m_Time = isLerp ? 0.0f : 1000.0f;
}

void TweenChangeRunner::Update() {
    // Materials receive the inverted flag because their "on" direction is night, while the
    // skeletons' "on" list belongs to day.
    for (const auto& h : materials_)
        if (auto* m = h.TryGet()) m->OnUpdate(m_Time, !m_Start);
    for (const auto& h : skeletons_)
        if (auto* s = h.TryGet()) s->OnUpdate(isLerp, m_Start);
    // The clock advances after the calls, so the first frame of a timed change still shows its
    // starting values.
    m_Time += static_cast<float>(Time::deltaTime());
}

// Goes back to the night direction at time 0; once enabled again, that is what Update plays unless
// ChangeStatus is called first.
void TweenChangeRunner::OnDisable() {
    m_Time = 0.0f;
    m_Start = false;
}

void ChangeValueItem::Reflect(ClassBuilder<ChangeValueItem>& c) {
    c.ValueType();
    c.Doc("One shader value of the day/night switch: property, type, start and end, duration.");
    c.Constructor<>();
    c.Enum<ValueType>("ValueType").Value("Int", ValueType::Int).Value("Float", ValueType::Float).Value("Color", ValueType::Color);
    c.Field("fieldName", &ChangeValueItem::fieldName);
    c.Field("valueType", &ChangeValueItem::valueType);
    c.Field("cStartValue", &ChangeValueItem::cStartValue);
    c.Field("cEndValue", &ChangeValueItem::cEndValue);
    c.Field("iStartValue", &ChangeValueItem::iStartValue);
    c.Field("iEndValue", &ChangeValueItem::iEndValue);
    c.Field("fStartValue", &ChangeValueItem::fStartValue);
    c.Field("fEndValue", &ChangeValueItem::fEndValue);
    c.Field("duration", &ChangeValueItem::duration);
}

void TweenChangeMaterialValue::Reflect(ClassBuilder<TweenChangeMaterialValue>& c) {
    c.Doc("Shader values between day and night, on the renderer's block or the UI graphic's material.");
    c.Field("items", &TweenChangeMaterialValue::items);
    c.Method("OnUpdate", &TweenChangeMaterialValue::OnUpdate).Args({"time", "isTurnOn"});
}

void TweenChangeSkeletonValue::Reflect(ClassBuilder<TweenChangeSkeletonValue>& c) {
    c.Doc("Skeletal animation lists of the day/night switch.");
    c.Field("m_OnAnimationList", &TweenChangeSkeletonValue::m_OnAnimationList);
    c.Field("m_OffAnimationList", &TweenChangeSkeletonValue::m_OffAnimationList);
    c.Property("status", +[](const TweenChangeSkeletonValue& s) { return s.status; });
    c.Method("OnUpdate", &TweenChangeSkeletonValue::OnUpdate).Args({"isLerp", "isTurnOn"});
}

void TweenChangeRunner::Reflect(ClassBuilder<TweenChangeRunner>& c) {
    c.Doc("The day/night switch of the material and skeleton changers below it.");
    c.Field("isLerp", &TweenChangeRunner::isLerp).Doc("run the change over time (else jump to its end)");
    c.Property("m_Start", +[](const TweenChangeRunner& r) { return r.m_Start; }).Doc("true by day");
    c.Property("m_Time", +[](const TweenChangeRunner& r) { return r.m_Time; });
    c.Method("ChangeStatus", &TweenChangeRunner::ChangeStatus).Args({"isDayTime"});
    c.Method("SetDayTime", &TweenChangeRunner::SetDayTime);
    c.Method("SetNightTime", &TweenChangeRunner::SetNightTime);
}

}  // namespace tessary
