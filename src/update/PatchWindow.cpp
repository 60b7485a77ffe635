/*
 * Shows the progress of the update and turns the player's confirmations into user events. Awake
 * finds the widgets and subscribes one handler, which updates the bar and status line or opens a
 * message box with the action for its button. Boxes are clones of a hidden template, kept in a
 * list and reused once hidden. Confirming a box hides it and then runs its action, which in the
 * retry cases sends the event that PatchOperation listens for. Widgets are held by handles and
 * checked at each use, so a missing one disables only its own part of the display.
 */
#include "update/PatchWindow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "update/PatchEventDefine.h"
#include "update/UserEventDefine.h"

namespace tessary {

using namespace PatchEventDefine;
using namespace UserEventDefine;

namespace {

// Looks up a component by path and logs the path when either the child or the component is
// missing. Callers store the null result in a handle and test it later.
template <class T>
T* FindBelow(const SceneObject& root, std::string_view path) {
    Transform* child = root.transform()->Find(path);
    T* component = child ? child->sceneObject()->GetComponent<T>() : nullptr;
    if (!component)
        Log::ErrorF("PatchWindow: no {0} at \"{1}\" below {2}", T::StaticType().name(), path, root.name());
    return component;
}

// Only web addresses go to the system browser: a setting file must not make the client open a local
// file or another application.
bool IsWebAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower.starts_with("https://") || lower.starts_with("http://");
}

}  // namespace

// ---- MessageBox

std::shared_ptr<PatchWindow::MessageBox> PatchWindow::MessageBox::Create(SceneObject& cloneObject) {
    auto box = std::make_shared<MessageBox>();
    box->_cloneObject = Handle<SceneObject>(&cloneObject);
    box->_content = Handle<Text>(FindBelow<Text>(cloneObject, "content"));
    box->_btnOK = Handle<Button>(FindBelow<Button>(cloneObject, "btnConfirm"));
    if (Button* button = box->_btnOK.TryGet()) {
        // The listener holds the box weakly, so the button does not keep it alive, and a click
        // after the window has dropped the box does nothing.
        button->onClick.AddListener([weak = std::weak_ptr<MessageBox>(box)] {
            if (auto self = weak.lock()) self->OnClickYes();
        });
    }
    return box;
}

bool PatchWindow::MessageBox::ActiveSelf() const {
    const SceneObject* object = _cloneObject.TryGet();
    return object && object->activeSelf();
}

SceneObject* PatchWindow::MessageBox::CloneObject() const { return _cloneObject.TryGet(); }

Button* PatchWindow::MessageBox::ConfirmButton() const { return _btnOK.TryGet(); }

const std::string& PatchWindow::MessageBox::Content() const {
    // A static empty text gives the returned reference something lasting to point at when the
    // widget is gone.
    static const std::string kNone;
    const Text* text = _content.TryGet();
    return text ? text->text() : kNone;
}

void PatchWindow::MessageBox::Show(const std::string& content, std::function<void()> clickOK) {
    if (Text* text = _content.TryGet()) text->SetText(content);
    _clickOK = std::move(clickOK);
    if (SceneObject* object = _cloneObject.TryGet()) {
        object->SetActive(true);
        // Moves the box behind its siblings in order, so a newly shown message is drawn over those
        // already open.
        object->transform()->SetAsLastSibling();
    }
}

void PatchWindow::MessageBox::Hide() {
    if (Text* text = _content.TryGet()) text->SetText("");
    // Dropping the action also releases whatever it captured.
    _clickOK = nullptr;
    if (SceneObject* object = _cloneObject.TryGet()) object->SetActive(false);
}

void PatchWindow::MessageBox::OnClickYes() {
    // Taken out first: the action may show this very box again with a new action.
    std::function<void()> action = std::move(_clickOK);
    _clickOK = nullptr;
    // Hiding comes before the action. If the action leads to another message, ShowMessageBox may
    // pick this box again, and hiding it afterwards would close the new message and erase its
    // action.
    Hide();
    if (action) action();
}

// ---- PatchWindow

void PatchWindow::Awake() {
    SceneObject& root = *sceneObject();
    _slider = Handle<Image>(FindBelow<Image>(root, "slider/value"));
    _tips = Handle<Text>(FindBelow<Text>(root, "txt_tips"));
    if (Transform* box = root.transform()->Find("messgebox")) {
        _messageBoxObj = Handle<SceneObject>(box->sceneObject());
        // The template stays inactive and is only copied; Show activates the copies.
        box->sceneObject()->SetActive(false);
    } else {
        Log::ErrorF("PatchWindow: no \"messgebox\" below {0}", root.name());
    }
    SetTips(kInitialTips);

    // The retry actions only send an event. Whether it has any effect is decided by
    // PatchOperation, which checks it against the current offer.
    tryGetRemoteConfig_ = [] { UserTryGetRemoteConfig::SendEventMessage(); };
    tryInitialize_ = [] { UserTryInitialize::SendEventMessage(); };
    tryUpdatePackageVersion_ = [] { UserTryUpdatePackageVersion::SendEventMessage(); };
    tryUpdatePatchManifest_ = [] { UserTryUpdatePatchManifest::SendEventMessage(); };
    tryDownloadWebFiles_ = [] { UserTryDownloadWebFiles::SendEventMessage(); };
    beginDownloadWebFiles_ = [] { UserBeginDownloadWebFiles::SendEventMessage(); };

    // Subscribing comes after the widgets and actions are set, so the first event already finds
    // both.
    _eventGroup = std::make_unique<EventGroup>();
    const auto handler = [this](const IEventMessage& message) { OnHandleEventMessage(message); };
    _eventGroup->AddListener<PatchStatesChange>(handler);
    _eventGroup->AddListener<UpdateProgress>(handler);
    _eventGroup->AddListener<DownloadProgressUpdate>(handler);
    _eventGroup->AddListener<FoundUpdateFiles>(handler);
    _eventGroup->AddListener<GetRemoteConfigFailed>(handler);
    _eventGroup->AddListener<InitializeFailed>(handler);
    _eventGroup->AddListener<PackageVersionUpdateFailed>(handler);
    _eventGroup->AddListener<PatchManifestUpdateFailed>(handler);
    _eventGroup->AddListener<WebFileDownloadFailed>(handler);
    _eventGroup->AddListener<DiskNotEnough>(handler);
    _eventGroup->AddListener<FoundNewAppVersion>(handler);
}

// Ends the subscriptions, whose handler captures this window.
void PatchWindow::OnDestroy() { _eventGroup.reset(); }

std::string PatchWindow::OneDecimal(double value) {
    // Halves round away from zero (1.25 -> "1.3"), as the game's other clients show sizes.
    return Format("{0:.1f}", std::round(value * 10.0) / 10.0);
}

// Counts 1024 * 1024 bytes to the megabyte: 1572864 bytes give "1.5".
std::string PatchWindow::Megabytes(double bytes) { return OneDecimal(bytes / 1048576.0); }

// Finds the event's class by trying one cast after another, then either updates a widget or opens
// a box with the matching action.
void PatchWindow::OnHandleEventMessage(const IEventMessage& message) {
    const auto setTips = [this](const std::string& text) { SetTips(text); };
    const auto setFill = [this](float fill) {
        if (Image* slider = _slider.TryGet()) slider->SetFillAmount(fill);
    };

    if (const auto* e = dynamic_cast<const PatchStatesChange*>(&message)) {
        setTips(e->Tips);
    } else if (const auto* e = dynamic_cast<const UpdateProgress*>(&message)) {
        // Only the upper end is limited: 1.5 fills the bar completely.
        setFill(std::min(e->progress, 1.0f));
    } else if (const auto* e = dynamic_cast<const DownloadProgressUpdate*>(&message)) {
        // No file count yet reads as no progress rather than a division by zero.
        const float fill = e->TotalDownloadCount > 0 ? static_cast<float>(e->CurrentDownloadCount) /
                                                           static_cast<float>(e->TotalDownloadCount)
                                                     : 0.0f;
        // The bar counts files while the text counts bytes: 3 of 12 files fill a quarter of it,
        // however large those files are.
        setFill(std::clamp(fill, 0.0f, 1.0f));
        setTips("正在下载资源文件,请稍后..." + Megabytes(static_cast<double>(e->CurrentDownloadSizeBytes)) +
                "MB/" + Megabytes(static_cast<double>(e->TotalDownloadSizeBytes)) + "MB");
    } else if (const auto* e = dynamic_cast<const FoundUpdateFiles*>(&message)) {
        // Small updates are shown as at least 0.1 MB: 10000 bytes are about 0.0095 MB and would
        // otherwise read "0.0".
        const double megabytes = std::max(static_cast<double>(e->TotalSizeBytes) / 1048576.0, 0.1);
        ShowMessageBox(
            Format("有资源文件需要更新, 总计{0}个文件,共{1}MB大小", e->TotalCount, OneDecimal(megabytes)),
            beginDownloadWebFiles_);
    } else if (dynamic_cast<const GetRemoteConfigFailed*>(&message)) {
        ShowMessageBox("获取服务器配置失败 !", tryGetRemoteConfig_);
    } else if (dynamic_cast<const InitializeFailed*>(&message)) {
        ShowMessageBox("补丁包初始化失败 !", tryInitialize_);
    } else if (dynamic_cast<const PackageVersionUpdateFailed*>(&message)) {
        ShowMessageBox("资源版本更新失败,请检查网络状态.", tryUpdatePackageVersion_);
    } else if (dynamic_cast<const PatchManifestUpdateFailed*>(&message)) {
        ShowMessageBox("补丁清单更新失败, 请检查网络状态.", tryUpdatePatchManifest_);
    } else if (const auto* e = dynamic_cast<const WebFileDownloadFailed*>(&message)) {
        // The box names only the file; the error text carried by the event is not shown.
        ShowMessageBox("资源文件下载失败 : " + e->FileName, tryDownloadWebFiles_);
    } else if (dynamic_cast<const DiskNotEnough*>(&message)) {
        // There is no retry within this session: confirming quits, and the check runs again at the
        // next start.
        ShowMessageBox("存储空间不足，请释放空间后重新进入游戏。", [] { Application::Current().Quit(); });
    } else if (const auto* e = dynamic_cast<const FoundNewAppVersion*>(&message)) {
        // The address is copied into the action, because the player may confirm long after the
        // message object is gone. The application quits whether or not the address was opened.
        ShowMessageBox("应用版本已更新，请更新到最新的版本！", [url = e->apkDownloadUrl] {
            if (IsWebAddress(url)) {
                Application::Current().OpenURL(url);
            } else {
                Log::ErrorF("PatchWindow: \"{0}\" is not a web address; it is not opened", url);
            }
            Application::Current().Quit();
        });
    } else {
        // Reached when an event is subscribed in Awake but has no branch above; a new event needs
        // both.
        throw std::logic_error(Format("{0}", MessageName(message)));
    }
}

// Takes the first hidden box, or clones the template if all are in use, so the list grows only to
// the largest number of messages open together. With two boxes open a third message adds a clone;
// once one of them is confirmed, the next message reuses it.
void PatchWindow::ShowMessageBox(const std::string& content, std::function<void()> action) {
    std::shared_ptr<MessageBox> box;
    for (const auto& candidate : _msgBoxList) {
        if (!candidate->ActiveSelf()) {
            box = candidate;
            break;
        }
    }
    if (!box) {
        const SceneObject* original = _messageBoxObj.TryGet();
        if (!original) {
            // The text goes to the log, as the player will not see it.
            Log::ErrorF("PatchWindow: no message-box template; message not shown: {0}", content);
            return;
        }
        // The copy is placed beside the template, under the same parent.
        Transform* parent = original->transform()->parent();
        SceneObject* copy = sceneObject()->world()->Instantiate(*original, parent, false);
        if (!copy) return;
        box = MessageBox::Create(*copy);
        _msgBoxList.push_back(box);
    }
    box->Show(content, std::move(action));
}

namespace {
// Created at first use and shared by all windows, so a listener can be set before any window
// exists.
PatchWindow::StatusListener& StatusListenerSlot() {
    static PatchWindow::StatusListener listener;
    return listener;
}
}  // namespace

void PatchWindow::SetStatusListener(StatusListener listener) { StatusListenerSlot() = std::move(listener); }

void PatchWindow::SetTips(const std::string& text) {
    Text* tips = _tips.TryGet();
    if (!tips) return;
    tips->SetText(text);
    // Called after the text is set, so the listener reads the new status through TipsText. Without
    // a status widget it is not called at all.
    if (const StatusListener& listener = StatusListenerSlot()) listener(*this);
}

std::string PatchWindow::TipsText() const {
    const Text* tips = _tips.TryGet();
    return tips ? tips->text() : std::string();
}

float PatchWindow::Progress() const {
    const Image* slider = _slider.TryGet();
    return slider ? slider->fillAmount() : 0.0f;
}

// Goes through the boxes in the order they were created; a reused box keeps its place. Returns
// false when none is visible.
bool PatchWindow::ConfirmOldestMessage() {
    for (const auto& box : _msgBoxList) {
        if (!box->ActiveSelf()) continue;
        // Pressing the button takes the same path as a real click. A box without a button runs its
        // action directly and counts as confirmed.
        if (Button* button = box->ConfirmButton()) return button->Press();
        box->OnClickYes();
        return true;
    }
    return false;
}

void PatchWindow::Reflect(ClassBuilder<PatchWindow>& c) {
    c.Doc("The update window: progress bar, status line and message boxes of the content update.");
    c.Field("_messageBoxObj", &PatchWindow::_messageBoxObj, kUsageScript).Doc("the message-box template");
    c.Field("_slider", &PatchWindow::_slider, kUsageScript).Doc("the progress bar image");
    c.Field("_tips", &PatchWindow::_tips, kUsageScript).Doc("the status text");
    c.Property("TipsText", &PatchWindow::TipsText);
    c.Property("Progress", &PatchWindow::Progress);
    c.Method("ConfirmOldestMessage", &PatchWindow::ConfirmOldestMessage)
        .Doc("presses the confirm button of the oldest visible message box");
    // Scripts can pass only the text. The action stays empty, which OnClickYes tests for before
    // calling it.
    c.Method(
         "ShowMessageBox", +[](PatchWindow& w, const std::string& content) { w.ShowMessageBox(content, {}); })
        .Args({"content"})
        .Doc("shows a message whose confirm only hides it");
}

}  // namespace tessary
