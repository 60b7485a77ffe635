-- The list screen: 10,000 rows of two heights in a loop list. The list keeps only the rows that
-- cover its viewport; each row view gets one script-side record (keyed by its create index) that
-- is re-bound to whatever entry the view shows next.
local ListScreen = {}

local ROWS = 10000
local rows = {}

-- Every fourth entry is a tall row.
local function TemplateOf(index)
    if index % 4 == 0 then return "RowTall" end
    return "RowShort"
end

function ListScreen.Show()
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/BuildDepend/UI", "ListScreen.prefab")
    local canvas = native.SceneObject.FindWithTag("UITag")
    if template == nil or canvas == nil then
        print("ListScreen: no template or no canvas, the list is not shown")
        return nil
    end
    local screen = native.SceneObject.Instantiate(template, canvas.transform)
    local list = screen.transform:Find("List").gameObject:GetComponent("LoopView")
    list.onGetItemByIndex = TemplateOf
    list.onLuaItemInit = function(go, createIndex)
        rows[createIndex] = { label = go.transform:Find("Label").gameObject:GetComponent("Text") }
    end
    list.onLuaItemUpdate = function(index, createIndex)
        rows[createIndex].label.text = string.format("%s %d", TemplateOf(index) == "RowTall" and "Tall row" or "Row", index)
    end
    list.mOnEndDragAction = function()
        print(string.format("ListScreen: rows %d..%d shown", list:GetShownItemByIndex(0).ItemIndex,
            list:GetShownItemByIndex(list.ShownItemCount - 1).ItemIndex))
    end
    list:InitListLuaTableView(ROWS)
    return list
end

return ListScreen
