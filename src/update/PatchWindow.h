#pragma once
// PatchWindow: the update window's behaviour. It shows the update flow's patch events as a progress
// bar, a status line and message boxes with one confirm button, and answers each confirmation with
// the user event that retries the failed step or starts the download (or leaves the application).
//
// The window's template ("PatchWindow" in the built-in resources) carries, below its root:
//   "slider/value"           Image, filled     the progress bar
//   "txt_tips"               Text              the status line
//   "messgebox"              scene object      the message-box template (hidden at start)
//   "messgebox/content"      Text              the message text
//   "messgebox/btnConfirm"   Button            the confirm button
// Message boxes are copies of the template made on demand and reused once confirmed; several can be
// visible at once (one per failed file), each confirming on its own.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fsm/EventGroup.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Button;
class IEventMessage;
class Image;
class Text;

class PatchWindow : public Behaviour {
    TESSARY_COMPONENT(PatchWindow, Behaviour)

public:
    static constexpr const char* kInitialTips = "正在初始化游戏...";

    class MessageBox {
    public:
        // Binds the copy's "content" text and "btnConfirm" button; the button runs OnClickYes.
        static std::shared_ptr<MessageBox> Create(SceneObject& cloneObject);

        bool ActiveSelf() const;
        // Sets the text, remembers the action, shows the box on top of its siblings.
        void Show(const std::string& content, std::function<void()> clickOK);
        // Clears the text, forgets the action, hides the box.
        void Hide();
        // The confirm step: the remembered action (if any), then Hide.
        void OnClickYes();

        const std::string& Content() const;
        SceneObject* CloneObject() const;
        Button* ConfirmButton() const;

    private:
        Handle<SceneObject> _cloneObject;
        Handle<Text> _content;
        Handle<Button> _btnOK;
        std::function<void()> _clickOK;
    };

    // ---- for hosts that present the window elsewhere (the headless client's terminal line)
    // Told of every new status line as it is set (the opening one included), so that a host that
    // looks only once per frame still sees a status that lasted less than a frame. One listener per
    // process; an empty function removes it.
    using StatusListener = std::function<void(PatchWindow& window)>;
    static void SetStatusListener(StatusListener listener);
    std::string TipsText() const;
    float Progress() const;
    // The boxes created so far, in creation order (hidden ones included).
    const std::vector<std::shared_ptr<MessageBox>>& MessageBoxes() const { return _msgBoxList; }
    // Presses the confirm button of the oldest visible box; false when none is visible or the button
    // refused the press (its click debounce).
    bool ConfirmOldestMessage();

    // The window's reaction to one patch event; a message of another class raises std::logic_error
    // naming it.
    void OnHandleEventMessage(const IEventMessage& message);
    // Shows `content` in the first hidden box (a new copy of the template when all are visible).
    void ShowMessageBox(const std::string& content, std::function<void()> action);

    static void Reflect(ClassBuilder<PatchWindow>& c);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // One decimal ("f1"); Megabytes: bytes as megabytes (bytes / 1048576) so.
    static std::string OneDecimal(double value);
    static std::string Megabytes(double bytes);

    void SetTips(const std::string& text);

    std::unique_ptr<EventGroup> _eventGroup;
    std::vector<std::shared_ptr<MessageBox>> _msgBoxList;
    Handle<SceneObject> _messageBoxObj;
    Handle<Image> _slider;
    Handle<Text> _tips;
    // The confirm actions that only send a user event, made once and reused.
    std::function<void()> tryGetRemoteConfig_, tryInitialize_, tryUpdatePackageVersion_,
        tryUpdatePatchManifest_, tryDownloadWebFiles_, beginDownloadWebFiles_;
};

}  // namespace tessary
