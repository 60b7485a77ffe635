tessary_module(platform/tween DEPS platform/math platform/log platform/scene)
