-- The platform services at work: the SDK login (its answer arrives in AndroidListener), tracking
-- events with super and user properties, the notch adaptation of a UI root and, when the settings
-- name an IP location service (/ipLookup/serviceUrl, as the demo's do), the player's region (one of
-- the sessions Main waits for before it ends the demo run).
PlatformDemo = PlatformDemo or {}

function PlatformDemo.Start()
    local sdk = native.SDKProxy
    print("PlatformDemo: channel " .. sdk.GetChannelName() .. ", network " .. sdk.GetNetworkType() ..
          ", API level " .. sdk.GetAndroidVersion())
    sdk.Login()

    local track = native.EventTrackProxy.Instance
    track:SetStaticPublicProperty('{"channel":"' .. sdk.GetChannelId() .. '"}')
    local sent = 0
    track:SetDynmicPublicProperty(function()
        sent = sent + 1
        return '{"event_number":' .. sent .. '}'
    end)
    track:FirstTrack("first_open", "")
    track:Track("demo_start", '{"network":"' .. sdk.GetNetworkType() .. '"}')
    local user = native.UserProperty()
    user.current_lv = "1"
    user.current_stage = "tutorial"
    track:SetUserProperty(user:ToJson())
    track:SetUserPropertyAdd('{"login_count":1}')
    track:Flush()

    local canvas = native.SceneObject.FindWithTag("UITag")
    local root = native.SceneObject.Create("SafeRoot", "RectTransform", canvas.transform)
    local sizer = root:AddComponent("AutoSizer")
    sizer:SetUISize()
    print("PlatformDemo: the UI root spans up to " .. sizer.CacheRectTransform.anchorMax.y .. " of the screen")

    if native.HelpGetIPInfo.serviceUrl == "" then return end
    local lookup = native.SceneObject.Create("IPLookup"):AddComponent("HelpGetIPInfo")
    Main.Busy("region")
    lookup:GetPlayerIPInfo("", function(region)
        print("PlatformDemo: the IP lookup answers region " .. tostring(region))
        track:Track("region", '{"region":"' .. tostring(region) .. '"}')
        Main.Done("region")
    end)
end

return PlatformDemo
