tessary_module(modules DEPS update boot ui/looplist actors assets script net sdk platform/serial platform/ui platform/scene platform/physics platform/nav platform/path platform/anim platform/fx)
