-- Test double of the game's entry point: records every call the framework makes in `calls`.
-- Globals set by a test before the update finishes change its behaviour (failStart, trackingOff).
Main = {}
calls = calls or {}

function Main.Start()
    table.insert(calls, "start")
    if failStart then error("start failed on purpose") end
    if not trackingOff then native.EventTrackProxy.Instance:EnableLog(true) end
end

function Main.OnApplicationPause(x)
    table.insert(calls, "pause:" .. math.type(x) .. ":" .. x)
end

function Main.OnApplicationFocus(x)
    table.insert(calls, "focus:" .. math.type(x) .. ":" .. x)
end

return Main
