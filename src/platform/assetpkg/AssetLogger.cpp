/*
 * Routes the package service's log lines to one replaceable logger, with the engine log as the
 * default. The free functions look up the current logger on each call, so a replacement takes
 * effect from the next line.
 */
#include "platform/assetpkg/AssetLogger.h"

#include "platform/log/Log.h"

namespace tessary {

void EngineAssetLogger::Log(const std::string& message) { tessary::Log::Info(message); }
void EngineAssetLogger::Warning(const std::string& message) { tessary::Log::Warning(message); }
void EngineAssetLogger::Error(const std::string& message) { tessary::Log::Error(message); }
void EngineAssetLogger::Exception(const std::string& message) { tessary::Log::Error(message); }

namespace assetlog {

namespace {
// Created on first use, so logging works before any SetLogger call; null there brings the default
// back.
std::shared_ptr<IAssetLogger>& Current() {
    static std::shared_ptr<IAssetLogger> logger = std::make_shared<EngineAssetLogger>();
    return logger;
}
}  // namespace

void SetLogger(std::shared_ptr<IAssetLogger> logger) {
    Current() = logger ? std::move(logger) : std::make_shared<EngineAssetLogger>();
}
void Info(const std::string& message) { Current()->Log(message); }
void Warning(const std::string& message) { Current()->Warning(message); }
void Error(const std::string& message) { Current()->Error(message); }

}  // namespace assetlog

}  // namespace tessary
