tessary_module(worldmap/slg DEPS worldmap/hex platform/scene platform/render platform/physics platform/input
  platform/events platform/anim platform/tasks platform/time platform/math platform/log platform/reflect
  platform/script platform/app
  TEST_LIBS tessary_modules)
