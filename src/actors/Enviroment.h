#pragma once
// Enviroment: the scene's fog and ambient-light presets (RenderData). SetTrigger(i) picks preset i
// as the target; while fog is on, the fog colour and the ambient light move towards the target
// colours over `smoothtime` seconds, and the fog mode, density and distances switch at once. The
// last one to run its first frame is the instance.
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class RenderData {
public:
    bool isFog = true;
    Color fogColor = Color::white();
    FogMode fogMode = FogMode::Linear;
    float startDistance = 0.0f;
    float endDistance = 300.0f;
    float fogDensity = 0.01f;
    Color ambientLight = Color::white();
    static void Reflect(ClassBuilder<RenderData>& c);
};

class Enviroment : public Behaviour {
    TESSARY_COMPONENT(Enviroment, Behaviour)

public:
    float smoothtime = 0.5f;
    std::vector<std::shared_ptr<RenderData>> renderDataList;
    Color fogColor = Color::white();
    FogMode fogMode = FogMode::Linear;
    float fogDensity = 0.0f;
    float startDistance = 0.0f;
    float endDistance = 0.0f;
    Color ambientLight = Color::white();
    float transtime = 0.0f;

    static Enviroment* GetInstance() { return instance_.TryGet(); }
    // An index outside the list or a missing preset changes nothing.
    void SetTrigger(int index);
    static void EnableFog(bool enable) { RenderSettings::SetFog(enable); }

    static void Reflect(ClassBuilder<Enviroment>& c);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline Handle<Enviroment> instance_;
};

}  // namespace tessary
