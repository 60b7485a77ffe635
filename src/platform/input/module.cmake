tessary_module(platform/input DEPS platform/math platform/log)
