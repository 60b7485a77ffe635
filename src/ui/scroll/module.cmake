tessary_module(ui/scroll DEPS assets platform/ui platform/events platform/scene platform/tween platform/app
  platform/math platform/log platform/reflect platform/script
  TEST_LIBS tessary_modules)
