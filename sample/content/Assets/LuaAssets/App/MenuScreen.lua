-- The menu screen: a scroll container of 300 menu entries (cell objects exist only while visible
-- and settle on an entry boundary after a drag) and a script list view of 200 quests, whose rows
-- each own a view table made by the render table below.
local MenuScreen = {}

local ENTRIES = 300
local QUESTS = 200

-- The quests' render table: one view per row object, re-rendered with whatever entry it shows.
local QuestRender = {}

function QuestRender.new()
    return {}
end

function QuestRender.SetUI(view, go)
    view.label = go.transform:Find("Label").gameObject:GetComponent("Text")
end

function QuestRender.Render(view, quest, index)
    view.label.text = quest and string.format("Quest %d: %s", index + 1, quest.title) or ""
end

function QuestRender.Clear(view)
    view.label = nil
end

local function ShowMenu(screen)
    local menu = screen.transform:Find("Menu").gameObject:GetComponent("VerticalScrollContainer")
    local function onshow(index, go)
        go.transform:Find("Label").gameObject:GetComponent("Text").text = "Menu entry " .. (index + 1)
    end
    local function onmoveto(index, go)
        print(string.format("MenuScreen: the menu settled on entry %d", index + 1))
    end
    menu:bindContainerCallBack(onshow, nil, nil, onmoveto)
    menu:setCellDatasByCellCount(ENTRIES)
    return menu
end

local function ShowQuests(screen)
    local quests = screen.transform:Find("Quests").gameObject:GetComponent("ListViewLua")
    quests.Render = QuestRender
    local data = {}
    for i = 1, QUESTS do
        data[i] = { title = (i % 3 == 0) and "escort the caravan" or "gather herbs" }
    end
    quests:SetData(data)
    quests:SetPositionByIndex(50)
    print(string.format("MenuScreen: quests %d..%d of %d in view", quests:GetFirstVisibleIndex() + 1,
        quests:GetLastVisibleIndex() + 1, quests:DataCount()))
    return quests
end

function MenuScreen.Show()
    local template = native.ResourceManagerHelper.LoadPrefabAsset("Build/BuildDepend/UI", "MenuScreen.prefab")
    local canvas = native.SceneObject.FindWithTag("UITag")
    if template == nil or canvas == nil then
        print("MenuScreen: no template or no canvas, the menu is not shown")
        return nil
    end
    local screen = native.SceneObject.Instantiate(template, canvas.transform)
    local menu = ShowMenu(screen)
    ShowQuests(screen)
    -- Glide to the 40th entry; the container reports it when it arrives.
    menu:moveToIndex(39, 0.3)
    return screen
end

return MenuScreen
