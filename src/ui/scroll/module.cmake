tessary_module(ui/scroll DEPS assets ui/looplist platform/ui platform/events platform/scene platform/tween platform/app
  platform/math platform/log platform/reflect platform/script platform/random platform/input platform/time platform/render
  TEST_LIBS tessary_modules)
