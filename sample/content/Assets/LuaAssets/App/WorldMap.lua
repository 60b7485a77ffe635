-- The world map: the sample world of the content (3 x 2 blocks of 16 x 16 hexagons made by the
-- content build from Build/SLG/Map/SampleWorld.hexmap.json, with plains, a forest, a castle and a
-- river as event layers) is loaded through the entry point, the layers are coloured, the river
-- becomes an obstacle, and a path is searched in block [1, 0] from the token's cell to the castle.
-- The token walks it cell by cell while the camera glides along; at the end the camera comes back
-- onto the token. Drags on the full-screen input surface pan the two cameras; a click names the
-- cell under it.
local WorldMap = {
    mapFile = "SampleWorld.json",    -- in Build/SLG/Map (asset type SLGData)
    block = {1, 0},
    start = {10, 3},                 -- offset column and row in the block
    goal = {5, 13},                  -- a castle cell
    colours = {                      -- event layer -> colour
        [2] = {0.2, 0.45, 0.2},      -- forest
        [3] = {0.6, 0.55, 0.5},      -- castle
        [4] = {0.25, 0.45, 0.85},    -- river
    },
    river = 4,
}

local function CellName(cell)
    return string.format("(%d, %d)", cell.x, cell.z)
end

local function Say(label, text)
    print("WorldMap: " .. text)
    label.text = text
end

-- Moves the camera rig so that the main camera looks at `point` (on the map plane y = 0).
local function LookAt(camera, rig, point)
    local ray = camera:ScreenPointToRay(native.Vector3(camera.pixelWidth / 2, camera.pixelHeight / 2, 0))
    local t = -ray.origin.y / ray.direction.y
    local centre = ray.origin + ray.direction * t
    rig.position = rig.position + native.Vector3(point.x - centre.x, 0, point.z - centre.z)
end

local function BlockCount(enter)
    local n, w = 0, 0
    while enter:GetHexGrid(w, 0) ~= nil do
        local h = 0
        while enter:GetHexGrid(w, h) ~= nil do n, h = n + 1, h + 1 end
        w = w + 1
    end
    return n
end

function WorldMap.Start()
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/SLG", "WorldMap.prefab")
    local inputTemplate = native.ResourceManagerHelper.LoadPrefabAsset("Build/BuildDepend/UI", "WorldMapInput.prefab")
    local canvas = native.SceneObject.FindWithTag("UITag")
    if not native.ResourceManagerHelper.HasAsset(native.AssetType.SLGData, WorldMap.mapFile) then
        -- The map file is made by the content build; the unpacked source tree does not have it.
        print("WorldMap: this content has no " .. WorldMap.mapFile .. " (the content build makes it), the map is not shown")
        return nil
    end
    local text = native.ResourceManagerHelper.GetSLGMapData(native.AssetType.SLGData, WorldMap.mapFile)
    if template == nil or inputTemplate == nil or canvas == nil or text == "" then
        print("WorldMap: no world-map template, input surface, canvas or map file, the map is not shown")
        return nil
    end
    local scene = native.Object.Instantiate(template)
    local surface = native.SceneObject.Instantiate(inputTemplate, canvas.transform)
    surface.transform:SetAsFirstSibling()  -- behind every other screen
    local label = surface.transform:Find("WalkLabel").gameObject:GetComponent("Text")
    local input = surface:GetComponent("SLGInputController")
    local enter = scene.transform:Find("Map").gameObject:GetComponent("SLGEnter")
    local player = scene.transform:Find("Token").gameObject:GetComponent("SLGPlayer")
    local rig = scene.transform:Find("Cameras")
    local control = enter._cameraControl
    -- Scene files do not hold camera settings: both world-map cameras are orthographic.
    control.gameObject:GetComponent("Camera").orthographic = true
    rig:Find("SLGBgCamera").gameObject:GetComponent("Camera").orthographic = true

    if not enter:Load(text, native.Color(0.45, 0.7, 0.35, 1)) then return nil end
    local grid = enter:GetHexGrid(WorldMap.block[1], WorldMap.block[2])
    Say(label, string.format("loaded %d blocks of %d x %d cells", BlockCount(enter), grid.CellWidth, grid.CellHeight))
    for id, c in pairs(WorldMap.colours) do enter:ShowEventColor(id, native.Color(c[1], c[2], c[3], 1)) end
    local river = grid:GetCellsByEventId(WorldMap.river)
    for _, cell in ipairs(river) do cell.IsObstacle = true end
    print(string.format("WorldMap: %d river cells of block [%d, %d] cannot be walked", #river,
        WorldMap.block[1], WorldMap.block[2]))

    local from = grid:GetCell(WorldMap.start[1], WorldMap.start[2])
    local to = grid:GetCell(WorldMap.goal[1], WorldMap.goal[2])
    player.transform.position = from.transform.position
    player:Init(player._moveSpeed, 10)
    player:SetPlayerCell(from)
    -- Init puts the main camera at its place in the rig; the rig is then moved so that it looks at
    -- the token, and Init again puts the background camera back at its place in the world.
    control:Init(10)
    LookAt(control:GetMainCamera(), rig, from.transform.position)
    control:Init(10)

    input.onPointDown = function() control:OnPointDown() end
    input.onBeginDrag = function() control:SetIsDragging(true) end
    input.onPointUp = function() control:OnPointUp() end
    input.onClick = function(position)
        local cell = enter:GetHitHexcell(position)
        if cell ~= nil then print("WorldMap: clicked cell " .. CellName(cell)) end
    end

    player.onArrivePoint = function(point)
        local cell = enter:GetHexCell(point)
        player:SetPlayerCell(cell)
        Say(label, "the token heads for cell " .. CellName(cell))
        control:SetPlayerRunning(true, point, 0.5)
    end
    player.onFinishWalk = function()
        player:SetState(native.PlayerStatus.Normal)
        player:SetPlayerCell(to)
        Say(label, "the token has arrived at the castle " .. CellName(to) .. "; the camera comes back to it")
        control:SyncCameraToPlayer(player:GetPlayerPos(), 2)
    end
    control.cameraSyncToPlayer = function()
        print("WorldMap: the camera is back on the token")
    end

    -- Every block answers the search; only the block holding the start cell can find the path.
    local answers, blocks = 0, BlockCount(enter)
    enter.onFindPathFinish = function(found, path)
        answers = answers + 1
        if found then
            Say(label, string.format("a path of %d cells from %s to %s",
                #path, CellName(path[1]), CellName(path[#path])))
            player:SetTarget(path)
            player:SetState(native.PlayerStatus.GoToTarget)
            print("WorldMap: the token sets off for cell " .. CellName(path[player._curTargetIndex + 1]))
        elseif answers == blocks then
            Say(label, "no path from " .. CellName(from) .. " to " .. CellName(to))
        end
    end
    enter:FindPath(from, to, 500)
    return enter
end

return WorldMap
