/*
 * Polls a script folder for changes, at most once per interval, from the frame loop. The reloader
 * is bound to one script environment and is rebuilt when Main::env holds another.
 */
#include "ScriptWatch.h"

#include "boot/Main.h"
#include "platform/log/Log.h"
#include "script/ScriptReloader.h"

namespace tessary::client {

constexpr std::chrono::milliseconds kPollInterval{250};

ScriptWatch::ScriptWatch(std::string folder) : folder_(std::move(folder)) {}

// Defined here because unique_ptr needs the complete ScriptReloader type to delete it.
ScriptWatch::~ScriptWatch() = default;

void ScriptWatch::BetweenFrames() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + kPollInterval;
    const std::shared_ptr<LuaEnv>& env = Main::env;
    if (!env) return;
    if (!reloader_ || env_.lock() != env) {
        // The files as they are when the scripts start are the baseline.
        reloader_ = std::make_unique<ScriptReloader>(*env, folder_);
        env_ = env;
        Log::InfoF("tessary-client: watching the scripts under {0} (--watch)", folder_);
        return;
    }
    reloader_->Poll();
}

void ScriptWatch::Stop() {
    reloader_.reset();
    env_.reset();
}

}  // namespace tessary::client
