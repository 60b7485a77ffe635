-- A chat line with a link made by the script: a pointer click on the link ends the run with exit
-- code 7, a click beside it does nothing.
-- Run it (from the repository root):
--   build/bin/tessary-client --lua-dir docs/examples/chat --events docs/examples/chat/events.json \
--     --fixed-dt 0.02 --seconds 20 --exit-on-script-error
Main = Main or {}

function Main.Start()
    local canvas = native.SceneObject.FindWithTag("UITag")
    local go = native.SceneObject.Create("ChatLine", "RectTransform", canvas.transform)
    -- 600 x 80 at the canvas centre: the screen pixels 660..1260 x 500..580.
    go.transform.sizeDelta = native.Vector2(600, 80)
    local chat = go:AddComponent("HrefText")
    chat.fontSize = 40
    -- "Knight" is the first 6 glyphs of 20: the screen pixels 660..780 x 536..572.
    chat.text = "<href=7#player##Knight/> wants to join your party"
    chat.onHrefClick:AddListener(function(id, name, url)
        print("link " .. id .. " (" .. name .. "): " .. url)
        native.Application.Quit(7)
    end)
    print("ChatLine ready")
end

return Main
