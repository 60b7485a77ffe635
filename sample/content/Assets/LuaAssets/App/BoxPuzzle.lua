-- The box-puzzle editor: the editor screen from the content (its pieces come from BoxPieces.asset),
-- the first level read from its level file, and a copy of it saved to the writable data folder and
-- read back. Painting happens with the pointer held on the board, left of the screen centre.
local BoxPuzzle = {}

local function Count(map, value)
    local n = 0
    for i = 0, map.Count - 1 do
        if map:Get(i) == value then n = n + 1 end
    end
    return n
end

function BoxPuzzle.Show()
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/BuildDepend/UI", "BoxEditor.prefab")
    local canvas = native.SceneObject.FindWithTag("UITag")
    local level = native.ResourceManagerHelper.GetSLGMapData(native.AssetType.UI, "Box/BoxLevel1.json")
    if template == nil or canvas == nil or level == "" then
        print("BoxPuzzle: no editor template, canvas or level, the editor is not shown")
        return nil
    end
    local screen = native.SceneObject.Instantiate(template, canvas.transform)
    local editor = screen:GetComponent("MapEditor")
    local board = editor.mapUI
    if not board:LoadText(level) then return nil end
    local map = board.MapData
    local before = native.LittleGame.MapTools.ToText(map)
    -- The editor's own files: a copy in the data folder reads back as the same level.
    if editor:Export("BoxLevel1") and editor:Load("BoxLevel1") then
        local same = native.LittleGame.MapTools.ToText(map) == before
        print(string.format("BoxPuzzle: level BoxLevel1 has %d boxes, %d goals and the player on cell %d; "
            .. "saved and read back %s", Count(map, 512) + Count(map, 516), Count(map, 4) + Count(map, 516),
            map.playerIndex, same and "unchanged" or "CHANGED"))
    end
    return editor
end

return BoxPuzzle
