tessary_module(ui/effects DEPS platform/ui platform/scene platform/tasks platform/time platform/math platform/log
  platform/reflect platform/script platform/tween platform/random
  TEST_LIBS tessary_modules)
