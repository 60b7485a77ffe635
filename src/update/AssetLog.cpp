/*
 * Filters the package service's messages by the debug flag before passing them to the engine log;
 * what does not pass is dropped without being stored.
 */
#include "update/AssetLog.h"

#include "boot/ApplicationConst.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

// Asked anew on each call, and only after the debug flag has passed.
bool InEditor() { return Application::Current().isEditor(); }

}  // namespace

void AssetLog::Log(const std::string& message) {
    if (ApplicationConst::IsDebug && InEditor()) tessary::Log::Info(message);
}

void AssetLog::Warning(const std::string& message) {
    if (ApplicationConst::IsDebug && InEditor()) tessary::Log::Info(message);
}

void AssetLog::Error(const std::string& message) {
    if (ApplicationConst::IsDebug) tessary::Log::Error(message);
}

void AssetLog::Exception(const std::string& message) {
    if (ApplicationConst::IsDebug) tessary::Log::Error(message);
}

}  // namespace tessary
