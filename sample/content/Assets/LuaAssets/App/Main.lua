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
local busy = {}

-- The sessions the game plays once entered (the game-server exchange, the map download) say when
-- they start and end; with the game configuration's "online_play" (the demo), the run ends when the
-- last one has ended.
function Main.Busy(name)
    busy[name] = true
end

function Main.Done(name)
    busy[name] = nil
    if next(busy) == nil and native.ApplicationConst.GetConfig("online_play") == "true" then
        print("Main: every session has ended")
        native.Application.Quit(0)
    end
end

function Main.Start()
    print("Main.Start(): the game scripts are running")
    -- Tracking is off until the game turns it on; the framework sends "enter" right after Start.
    native.EventTrackProxy.Instance:EnableLog(true)
    require("App/ResourceDemo").Run()
    require("App/PlatformDemo").Start()
    native.TimeManager.timeevent = function()
        frames = frames + 1
    end
    require("App/ListScreen").Show()
    require("App/MenuScreen").Show()
    require("App/ChatLine").Show()
    require("App/BoxPuzzle").Show()
    require("App/GuideScreen").Show()
    require("App/RewardScreen").Show()
    require("App/Adventure").Start()
    require("App/Village").Start()
    require("App/WorldMap").Start()
    Network.Start()
    require("App/MapDownload").Start()
end

function Main.OnApplicationPause(paused)
    print("Main.OnApplicationPause(" .. tostring(paused) .. ") after " .. frames .. " frames")
end

function Main.OnApplicationFocus(hasFocus)
    print("Main.OnApplicationFocus(" .. tostring(hasFocus) .. ")")
end

return Main
