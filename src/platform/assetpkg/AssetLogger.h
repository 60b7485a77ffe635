#pragma once
// The package service writes its log lines through one adapter handed to
// AssetPackageService::Initialize (the client's AssetLog decides what reaches
// the engine log). Without an adapter the lines go to the engine log directly.
#include <memory>
#include <string>

namespace tessary {

class IAssetLogger {
public:
    virtual ~IAssetLogger() = default;
    virtual void Log(const std::string& message) = 0;
    virtual void Warning(const std::string& message) = 0;
    virtual void Error(const std::string& message) = 0;
    virtual void Exception(const std::string& message) = 0;
};

// Forwards to Log::Info / Log::Warning / Log::Error.
class EngineAssetLogger : public IAssetLogger {
public:
    void Log(const std::string& message) override;
    void Warning(const std::string& message) override;
    void Error(const std::string& message) override;
    void Exception(const std::string& message) override;
};

// The service's own log calls.
namespace assetlog {
void SetLogger(std::shared_ptr<IAssetLogger> logger);
void Info(const std::string& message);
void Warning(const std::string& message);
void Error(const std::string& message);
}  // namespace assetlog

}  // namespace tessary
