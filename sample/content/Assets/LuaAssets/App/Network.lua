-- Game-server events: the framework runs "Network.OnSocket()" once per queued event, with the
-- pair in native.NetWorkManager.GetInstance().mBuffValue (Key = event id, Value = message buffer).
require("App/GameSession")

Network = Network or {}

function Network.OnSocket()
    local event = native.NetWorkManager.GetInstance().mBuffValue
    GameSession.OnEvent(event.Key, event.Value)
end

return Network
