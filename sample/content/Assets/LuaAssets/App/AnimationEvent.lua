-- Animation events and state callbacks relayed by the framework; their arguments are in the
-- animation relay's argument slots.
AnimationEvent = AnimationEvent or {}

local names = {
    "SkillAction", "HidePlayer", "Rush", "Back", "TimeScale", "EffectPlay", "ActionEnd", "ActionShoot",
    "ActionSequenceShoot", "ShowPlayer", "PlaySound", "NextAction", "CameraShake", "DrawCard",
    "OnStateEnter", "OnStateExit", "OnStateOver", "OnStatePlaySound", "TimeLineComplete",
}
for _, name in ipairs(names) do
    AnimationEvent[name] = AnimationEvent[name] or function() end
end

return AnimationEvent
