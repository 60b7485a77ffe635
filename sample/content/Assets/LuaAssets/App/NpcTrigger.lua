-- NPC trigger volumes: the trigger is in native.LuaUtil.TriggerNpcArg, mask-change zones pass their
-- id and colour in native.LuaUtil.triggerArgs.
NpcTrigger = NpcTrigger or {}

function NpcTrigger.TriggerEnter() end
function NpcTrigger.TriggerExit() end
function NpcTrigger.TriggerChangeMask() end

return NpcTrigger
