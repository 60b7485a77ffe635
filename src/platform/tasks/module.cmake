tessary_module(platform/tasks DEPS platform/time platform/log TEST_LIBS tessary_platform_scene)
