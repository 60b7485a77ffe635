tessary_module(ui/widgets DEPS platform/ui platform/events platform/scene platform/tasks platform/time
  platform/math platform/log platform/reflect platform/script platform/input platform/render script
  TEST_LIBS tessary_modules)
