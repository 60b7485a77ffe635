/*
 * Sends each user confirmation as an empty message on the default event bus, where listeners tell
 * the messages apart by class alone.
 */
#include "update/UserEventDefine.h"

#include "platform/fsm/EventBus.h"

namespace tessary::UserEventDefine {

void UserTryGetRemoteConfig::SendEventMessage() { EventBus::Default().SendMessage(UserTryGetRemoteConfig{}); }
void UserTryInitialize::SendEventMessage() { EventBus::Default().SendMessage(UserTryInitialize{}); }
void UserTryUpdatePackageVersion::SendEventMessage() {
    EventBus::Default().SendMessage(UserTryUpdatePackageVersion{});
}
void UserTryUpdatePatchManifest::SendEventMessage() {
    EventBus::Default().SendMessage(UserTryUpdatePatchManifest{});
}
// PlayWhileOperation listens for this one and the next; it acts on them only while a matching
// offer is pending.
void UserTryDownloadWebFiles::SendEventMessage() {
    EventBus::Default().SendMessage(UserTryDownloadWebFiles{});
}
void UserBeginDownloadWebFiles::SendEventMessage() {
    EventBus::Default().SendMessage(UserBeginDownloadWebFiles{});
}

}  // namespace tessary::UserEventDefine
