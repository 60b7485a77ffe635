-- The walkable scene: a floor with a wall, baked into a navigation mesh when the scene appears. A
-- click on the floor sends the player there (round the wall), and the main camera follows. The
-- demo clicks once itself: on the screen point under the scene's marker.
local Adventure = {}

local U = native.LuaUtil

local function WalkToScreenPoint(camera, player, point)
    local hit = native.Physics.Raycast(camera:ScreenPointToRay(point))
    if hit.collider == nil then
        print("Adventure: the click missed the floor")
        return
    end
    if not U.MoveTarget(player, hit.point, camera, nil) then
        print("Adventure: no way to the clicked point")
    end
end

function Adventure.Start()
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/Adventure", "Adventure.prefab")
    if template == nil then
        print("Adventure: no scene template, the walk is not shown")
        return nil
    end
    local scene = native.Object.Instantiate(template)
    local player = scene.transform:Find("Player").gameObject
    -- The camera's controller has moved it into its rig; the controller is the scene's instance.
    local camera = U.GetWorldCamera()
    U.SetLookPlayer(player, 0)
    U.SetCameraControlInit(true)
    U.SetMoveAction(player, function(moving, length)
        local p = player.transform.position
        if moving then
            print(string.format("Adventure: the player sets off on a %.1f-unit path", length))
        else
            print(string.format("Adventure: the player stops at (%.1f, %.1f)", p.x, p.z))
        end
    end)
    local marker = scene.transform:Find("Marker").position
    WalkToScreenPoint(camera, player, camera:WorldToScreenPoint(marker))
    return scene
end

return Adventure
