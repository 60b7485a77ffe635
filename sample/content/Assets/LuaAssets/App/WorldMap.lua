-- The world map: the map file of the content (two blocks of 10 x 8 hexagons, a ridge of mountains
-- (event 3) across the first block and a few town cells (event 7)) is loaded through the entry
-- point, the towns are coloured, the mountains become obstacles, and a path is searched from the
-- token's cell to the town behind the ridge. The token walks it cell by cell while the camera
-- glides along; at the end the camera comes back onto the token. Drags on the full-screen input
-- surface pan the two cameras; a click names the cell under it.
local WorldMap = {
    mapFile = "WorldMap.json",       -- in Build/SLG/Map (asset type SLGData)
    start = {1, 1},                  -- offset column and row in block [0, 0]
    goal = {8, 6},
    mountain = 3,
    town = 7,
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
    local grid = enter:GetHexGrid(0, 0)
    Say(label, string.format("loaded %d blocks of %d x %d cells", BlockCount(enter), grid.CellWidth, grid.CellHeight))
    local mountains = grid:GetCellsByEventId(WorldMap.mountain)
    for _, cell in ipairs(mountains) do cell.IsObstacle = true end
    enter:ShowEventColor(WorldMap.mountain, native.Color(0.5, 0.45, 0.4, 1))
    enter:ShowEventColor(WorldMap.town, native.Color(0.9, 0.75, 0.3, 1))
    print(string.format("WorldMap: %d mountain cells block the way, %d town cells in the first block",
        #mountains, #grid:GetCellsByEventId(WorldMap.town)))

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
        Say(label, "the token has arrived at the town " .. CellName(to) .. "; the camera comes back to it")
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
            Say(label, string.format("a path of %d cells from %s to %s, round the mountains",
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
