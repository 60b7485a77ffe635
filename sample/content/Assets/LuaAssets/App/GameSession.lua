-- A short session with the sample game server (docs/protocol.md): connect after entering the game,
-- log in, take the token, send a scrambled echo and a broadcast, and print what comes back. When
-- the server has answered everything, the connection closes and the run ends (Application.Quit).
-- Without a reachable server the game simply goes on offline.
GameSession = GameSession or {}

local LOGIN, ECHO, BROADCAST, PUSH, BROADCAST_MESSAGE, ERROR = 1, 2, 3, 4, 5, 9
local state = { pushed = false, echoed = false, broadcast = false }

local function send(id, fill)
    local buffer = native.ByteBuffer()
    buffer:WriteShort(id)
    fill(buffer)
    if id ~= LOGIN then buffer:ToEncrypt() end
    native.NetWorkManager.GetInstance():SendMessage(buffer)
end

local function finishIfDone()
    if state.pushed and state.echoed and state.broadcast then
        print("GameSession: the exchange with the game server is complete")
        native.NetWorkManager.GetInstance():Close()
        native.Application.Quit(0)
    end
end

function GameSession.Start()
    local host, port = native.ApplicationConst.SocketAddress, native.ApplicationConst.SocketPort
    if host == nil or host == "" then return end
    print("GameSession: connecting to " .. host .. ":" .. port)
    native.NetWorkManager.GetInstance():SendConnect()
end

local handlers = {}

handlers[LOGIN] = function(b)
    local session, online, token = b:ReadInt(), b:ReadInt(), b:ReadBytes()
    print("GameSession: logged in as session " .. session .. " (" .. online .. " online)")
    native.ByteBuffer.SetToken(token)
    send(ECHO, function(m)
        m:WriteInt(1)
        m:WriteString("你好, server")
        m:WriteDouble(3.25)
    end)
end

handlers[PUSH] = function(b)
    print("GameSession: server push: " .. b:ReadString())
    state.pushed = true
    finishIfDone()
end

handlers[ECHO] = function(b)
    local seq, text, value = b:ReadInt(), b:ReadString(), b:ReadDouble()
    print(string.format("GameSession: echo %d: %s %.2f", seq, text, value))
    state.echoed = true
    send(BROADCAST, function(m) m:WriteString("hello, everyone") end)
end

handlers[BROADCAST_MESSAGE] = function(b)
    local from, name, text = b:ReadInt(), b:ReadString(), b:ReadString()
    print("GameSession: broadcast from " .. name .. " (session " .. from .. "): " .. text)
    state.broadcast = true
    finishIfDone()
end

handlers[ERROR] = function(b)
    print("GameSession: the server refused a message: " .. b:ReadString())
end

-- Called by Network.OnSocket with the event id and its buffer.
function GameSession.OnEvent(id, buffer)
    if id == 101 then
        print("GameSession: connected; logging in")
        send(LOGIN, function(m) m:WriteString("sample-player") end)
    elseif id == 104 then
        local handler = handlers[buffer:ReadShort()]
        if handler then handler(buffer) end
    elseif id == 102 or id == 103 then
        print("GameSession: no game-server connection (event " .. id .. "); playing offline")
    end
end

return GameSession
