-- Game-server events: the framework runs "Network.OnSocket()" once per queued event, with the
-- pair in native.NetWorkManager.GetInstance().mBuffValue.
Network = Network or {}

function Network.OnSocket()
end

return Network
