tessary_module(ui/visuals DEPS platform/ui platform/events platform/scene platform/tasks platform/time
  platform/math platform/log platform/reflect platform/script platform/render platform/tween platform/anim
  platform/fx platform/random platform/app
  TEST_LIBS tessary_modules)
