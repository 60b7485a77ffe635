-- The game's entry point: the framework runs "require('App/Main')" and then "Main.Start()" once the
-- content is up to date, and later "Main.OnApplicationPause(x)" / "Main.OnApplicationFocus(x)" with
-- the digit 1 or 0.
require("App/Network")
require("App/AndroidListener")
require("App/AnimationEvent")
require("App/NpcTrigger")
require("App/SoundManager")

Main = Main or {}

local frames = 0

function Main.Start()
    print("Main.Start(): the game scripts are running")
    -- Tracking is off until the game turns it on; the framework sends "enter" right after Start.
    native.EventTrackProxy.Instance:EnableLog(true)
    native.TimeManager.timeevent = function()
        frames = frames + 1
    end
    require("App/ChatLine").Show()
    Network.Start()
end

function Main.OnApplicationPause(paused)
    print("Main.OnApplicationPause(" .. tostring(paused) .. ") after " .. frames .. " frames")
end

function Main.OnApplicationFocus(hasFocus)
    print("Main.OnApplicationFocus(" .. tostring(hasFocus) .. ")")
end

return Main
