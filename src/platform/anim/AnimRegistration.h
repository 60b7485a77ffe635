#pragma once
// Registers the animation classes: clips and events, Animator and its records, the legacy
// Animation, PlayableDirector and its records, SkeletonAnimation and SkeletonGraphic. Safe to call
// more than once.
namespace tessary {

void RegisterAnimTypes();

}  // namespace tessary
