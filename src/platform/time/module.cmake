tessary_module(platform/time DEPS platform/log)
