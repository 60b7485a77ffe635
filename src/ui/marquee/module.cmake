tessary_module(ui/marquee DEPS platform/ui platform/scene platform/tasks platform/time platform/math platform/log
  platform/reflect platform/script platform/tween platform/random platform/render platform/text
  LIBS PkgConfig::LUA
  TEST_LIBS tessary_modules)
