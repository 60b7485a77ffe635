-- The world maps (content tag "map") are not shipped with the application: once the game runs, they
-- are fetched in the background while the player goes on. A device on mobile data waits for Wi-Fi
-- unless the player allowed mobile downloads; without a network nothing is tried.
local MapDownload = {
    tags = {"map"},
    allowMobileData = false,
}

local PlayWhileDownload = native.PlayWhileDownload

local function megabytes(bytes)
    return string.format("%.2f MB", bytes / 1048576)
end

function MapDownload.Start()
    local missing = PlayWhileDownload.HasDownloadFileOfTag(MapDownload.tags)
    if missing == "" then
        -- The check finds nothing to fetch and calls back at once; online, it also records the tag,
        -- so the start-up update keeps the maps current.
        PlayWhileDownload.CheckPlayWhileDownload(true, MapDownload.tags, function()
            print("maps: no map files to download")
        end, nil, nil)
        return
    end
    local count, bytes = missing:match("^(%d+);(%d+)$")
    local network = PlayWhileDownload.GetNetWorkType()
    if network == 0 then
        print("maps: " .. count .. " files missing; no network, the download waits")
        return
    end
    if network == 1 and not MapDownload.allowMobileData then
        print("maps: " .. count .. " files (" .. megabytes(tonumber(bytes)) .. ") wait for Wi-Fi")
        return
    end
    print("maps: fetching " .. count .. " files (" .. megabytes(tonumber(bytes)) .. ") in the background")
    Main.Busy("maps")
    PlayWhileDownload.CheckPlayWhileDownload(true, MapDownload.tags,
        function()
            print("maps: the game goes on while the maps download")
        end,
        function(succeeded)
            print("maps: first download " .. (succeeded and "finished" or "failed, retrying"))
            if succeeded then Main.Done("maps") end
        end,
        -- Called until all bytes (or all files) are in; downOver then tells the end.
        function(totalCount, currentCount, totalBytes, currentBytes)
            print(string.format("maps: %d%% (%s of %s)", math.floor(currentBytes * 100 / totalBytes),
                megabytes(currentBytes), megabytes(totalBytes)))
        end)
end

return MapDownload
