tessary_module(platform/scene DEPS platform/math platform/time platform/tasks platform/input platform/log)
