tessary_module(scriptutil DEPS script actors assets ui/widgets ui/visuals platform/scene platform/math platform/reflect
  platform/script platform/physics platform/nav platform/path platform/anim platform/fx platform/render
  platform/tween platform/ui platform/events platform/input platform/app platform/log platform/random
  platform/time
  LIBS PkgConfig::LUA
  TEST_LIBS tessary_modules)
