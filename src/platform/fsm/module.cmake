tessary_module(platform/fsm DEPS platform/log)
