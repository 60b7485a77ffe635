#pragma once
// Picture sequences on an image (game time).
//   ImageBanner        plays its pictures once at secondOfFrames per second (each at its native
//                      size) and then invokes its end action; SetStatus starts or pauses it.
//   UguiSequenceFrame  loops its pictures at _frameCount per second; at most one step per frame,
//                      each step restarting the wait, so a slow frame advances one picture only.
//   ChangeSprite       cycles its pictures at `frame` per second, optionally from a random first.
// An empty picture list or a rate of zero or less shows nothing and never steps.
#include <memory>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/ui/Image.h"

namespace tessary {

class ImageBanner : public Behaviour {
    TESSARY_COMPONENT(ImageBanner, Behaviour)

public:
    static void Reflect(ClassBuilder<ImageBanner>& c);

    void SetFinishEvent(LuaFunction complete) { _completeAction = std::move(complete); }
    void SetStatus(bool start) { _isStart = start; }
    // Stops and reports the end.
    void OnFinish();
    // The first-frame and per-frame steps (the scripts may drive them too).
    void Start() override;
    void Update() override;

    std::vector<std::shared_ptr<Sprite>> sprites;
    Handle<Image> _image;
    bool _isStart = false;
    float _time = 0.0f;
    int currentIndex = 0;
    int secondOfFrames = 30;
    LuaFunction _completeAction;

protected:
    void OnDestroy() override { _completeAction.Release(); }
};

class UguiSequenceFrame : public Behaviour {
    TESSARY_COMPONENT(UguiSequenceFrame, Behaviour)

public:
    static void Reflect(ClassBuilder<UguiSequenceFrame>& c);

    // Shows the first picture at its native size.
    void SetFirstFrame();

    std::vector<std::shared_ptr<Sprite>> _allSprites;
    int _frameCount = 30;
    Handle<Image> _image;
    float _waitDuration = 0.0f;
    float _currentTime = 0.0f;
    int _currentIndex = 0;

protected:
    void OnEnable() override;
    void Update() override;
};

class ChangeSprite : public Behaviour {
    TESSARY_COMPONENT(ChangeSprite, Behaviour)

public:
    static void Reflect(ClassBuilder<ChangeSprite>& c);

    int frame = 4;
    std::vector<std::shared_ptr<Sprite>> sprites;
    bool isRandomFirst = false;
    Handle<Image> m_image;
    float changeTime = 0.0f;
    float currentTime = 0.0f;
    int framIndex = 0;

protected:
    void Start() override;
    void Update() override;

private:
    void Show();
    bool started_ = false;
};

}  // namespace tessary
