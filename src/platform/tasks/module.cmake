tessary_module(platform/tasks DEPS platform/time platform/log platform/trace TEST_LIBS tessary_platform_scene)
