#pragma once
// The user events: the update window's answers to the player's confirmations, each sending the update
// flow back to (or on to) one state. No fields; SendEventMessage sends on the default message bus.
#include "platform/fsm/IEventMessage.h"

namespace tessary::UserEventDefine {

// Fetch the remote setting file again.
class UserTryGetRemoteConfig : public IEventMessage {
public:
    static void SendEventMessage();
};

// Initialise the package again.
class UserTryInitialize : public IEventMessage {
public:
    static void SendEventMessage();
};

// Ask for the newest package version again.
class UserTryUpdatePackageVersion : public IEventMessage {
public:
    static void SendEventMessage();
};

// Load the manifest again.
class UserTryUpdatePatchManifest : public IEventMessage {
public:
    static void SendEventMessage();
};

// Create a new downloader for what is still missing.
class UserTryDownloadWebFiles : public IEventMessage {
public:
    static void SendEventMessage();
};

// Start the download the player was offered.
class UserBeginDownloadWebFiles : public IEventMessage {
public:
    static void SendEventMessage();
};

}  // namespace tessary::UserEventDefine
