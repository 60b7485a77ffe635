-- A button made by the script: a click on it ends the run with exit code 5.
-- Run it (from the repository root):
--   build/bin/tessary-client --lua-dir docs/examples/button --events docs/examples/button/events.json \
--     --fixed-dt 0.02 --seconds 20 --exit-on-script-error
Main = Main or {}

function Main.Start()
    -- The UI root of the boot scene: a canvas scaled to 1920 x 1080.
    local canvas = native.SceneObject.FindWithTag("UITag")
    local go = native.SceneObject.Create("QuitButton", "RectTransform", canvas.transform)
    -- Anchored at the canvas centre (the default), 300 x 120: the screen pixels 810..1110 x 480..600.
    go.transform.sizeDelta = native.Vector2(300, 120)
    -- The image is what the pointer hits; the button turns the click into onClick.
    go:AddComponent("Image")
    local button = go:AddComponent("Button")
    button.onClick:AddListener(function()
        print("QuitButton pressed")
        native.Application.Quit(5)
    end)
    print("QuitButton ready")
end

return Main
