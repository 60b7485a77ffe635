#pragma once
// AssetLog: the log adapter the asset manager hands to the package service. The service's errors and
// exceptions reach the engine log only in debug builds (ApplicationConst.IsDebug); its ordinary
// messages and warnings only in debug builds running in the editor, and warnings are then logged as
// ordinary messages (the service warns about things a player cannot act on).
#include "platform/assetpkg/AssetLogger.h"

namespace tessary {

class AssetLog : public IAssetLogger {
public:
    void Log(const std::string& message) override;
    void Warning(const std::string& message) override;
    void Error(const std::string& message) override;
    void Exception(const std::string& message) override;
};

}  // namespace tessary
