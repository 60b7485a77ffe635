-- Sounds requested by the framework: "SoundManager:PlaySound(id)" for clicks and panels,
-- "SoundManager:PlayBGM(id)" for a panel's music.
SoundManager = SoundManager or {}

function SoundManager:PlaySound(id)
    print("SoundManager:PlaySound(" .. id .. ")")
end

function SoundManager:PlayBGM(id)
    print("SoundManager:PlayBGM(" .. id .. ")")
end

return SoundManager
