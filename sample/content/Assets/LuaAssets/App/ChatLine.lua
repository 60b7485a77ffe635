-- A chat line with links (the HrefText template Build/BuildDepend/UI/ChatLine.prefab): a tap on a
-- link raises onHrefClick(id, name, url), and the game follows it - here it logs where it goes.
-- Shown once the game is entered; the script then taps the middle of the first link itself, as a
-- player would, so an unattended run shows the whole road.
ChatLine = ChatLine or {}

local function follow(id, name, url)
    print("ChatLine: followed link " .. id .. " (" .. name .. ") to " .. url)
end

function ChatLine.Show()
    local canvas = native.SceneObject.FindWithTag("UITag")
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/BuildDepend/UI", "ChatLine.prefab")
    if canvas == nil or template == nil then
        print("ChatLine: no UI root or no chat line template; not shown")
        return
    end
    local go = native.SceneObject.Instantiate(template, canvas.transform)
    local chat = go:GetComponent("HrefText")
    chat.onHrefClick:AddListener(follow)
    print("ChatLine: " .. #chat.m_HrefInfos .. " links in \"" .. chat.text .. "\"")
    -- Lay the line out now, so its link boxes are known, and tap the first one.
    native.Canvas.ForceUpdateCanvases()
    local box = chat.m_HrefInfos[1].boxes[1]
    if box == nil or not chat:ClickAt(box.center) then
        print("ChatLine: the link has no box to tap")
    end
end

return ChatLine
