-- Game-server events: the framework runs "Network.OnSocket()" once per queued event, with the
-- pair in native.NetWorkManager.GetInstance().mBuffValue (Key = event id, Value = message buffer).
--
-- With the game configuration's "online_play" set to "true", the game plays a short session with the
-- sample game server (docs/protocol.md) once it has been entered: connect, log in, take the token,
-- send a scrambled echo and a broadcast, print what comes back and, when the server has answered
-- everything, close the connection and tell Main (which ends the run when nothing else runs). Without a reachable server
-- the game goes on offline.
Network = Network or {}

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
        print("Network: the exchange with the game server is complete")
        native.NetWorkManager.GetInstance():Close()
        Main.Done("network")
    end
end

function Network.Start()
    if native.ApplicationConst.GetConfig("online_play") ~= "true" then return end
    local host, port = native.ApplicationConst.SocketAddress, native.ApplicationConst.SocketPort
    print("Network: connecting to " .. host .. ":" .. port)
    Main.Busy("network")
    native.NetWorkManager.GetInstance():SendConnect()
end

local handlers = {}

handlers[LOGIN] = function(b)
    local session, online, token = b:ReadInt(), b:ReadInt(), b:ReadBytes()
    print("Network: logged in as session " .. session .. " (" .. online .. " online)")
    native.ByteBuffer.SetToken(token)
    send(ECHO, function(m)
        m:WriteInt(1)
        m:WriteString("你好, server")
        m:WriteDouble(3.25)
    end)
end

handlers[PUSH] = function(b)
    print("Network: server push: " .. b:ReadString())
    state.pushed = true
    finishIfDone()
end

handlers[ECHO] = function(b)
    local seq, text, value = b:ReadInt(), b:ReadString(), b:ReadDouble()
    print(string.format("Network: echo %d: %s %.2f", seq, text, value))
    state.echoed = true
    send(BROADCAST, function(m) m:WriteString("hello, everyone") end)
end

handlers[BROADCAST_MESSAGE] = function(b)
    local from, name, text = b:ReadInt(), b:ReadString(), b:ReadString()
    print("Network: broadcast from " .. name .. " (session " .. from .. "): " .. text)
    state.broadcast = true
    finishIfDone()
end

handlers[ERROR] = function(b)
    print("Network: the server refused a message: " .. b:ReadString())
end

function Network.OnSocket()
    local event = native.NetWorkManager.GetInstance().mBuffValue
    local id, buffer = event.Key, event.Value
    if id == 101 then
        print("Network: connected; logging in")
        send(LOGIN, function(m) m:WriteString("sample-player") end)
    elseif id == 104 then
        local handler = handlers[buffer:ReadShort()]
        if handler then handler(buffer) end
    elseif id == 102 or id == 103 then
        print("Network: no game-server connection (event " .. id .. "); playing offline")
    end
end


return Network
