-- Platform SDK answers: the framework sets the global tempJsonData to the answer's JSON text and
-- runs "AndroidListener.<answer>(tempJsonData)".
AndroidListener = AndroidListener or {}

function AndroidListener.OnLoginSucced(json) print("AndroidListener: logged in") end
function AndroidListener.OnLoginFailed(json) print("AndroidListener: the login failed") end
function AndroidListener.OnLogoutSucced(json) end
function AndroidListener.OnSwitchAccountSucced(json) end
function AndroidListener.OnSwitchAccountFailed(json) end
function AndroidListener.OnExitGameSucced(json) end
function AndroidListener.OnNotchCallback(json) end
function AndroidListener.OnGetRealNameInfo(json) end
function AndroidListener.OnShowPrivacySucced(json) end
function AndroidListener.OnShowPrivacyFailed(json) end

return AndroidListener
