tessary_module(ui/looplist DEPS boot platform/ui platform/events platform/scene platform/tasks platform/time
  platform/math platform/log platform/reflect platform/script
  TEST_LIBS tessary_modules)
