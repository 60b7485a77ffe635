tessary_module(actors DEPS platform/scene platform/render platform/math platform/log platform/reflect
  platform/script platform/input platform/events platform/nav platform/tween platform/path platform/anim
  platform/tasks platform/time platform/app platform/ui platform/physics platform/random platform/assetpkg script assets ui/effects
  LIBS nlohmann_json::nlohmann_json
  TEST_LIBS tessary_modules)
