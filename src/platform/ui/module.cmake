tessary_module(platform/ui DEPS platform/math platform/log platform/scene platform/text platform/app platform/time platform/tasks platform/tween platform/render platform/events platform/reflect platform/script
  LIBS stb::stb)
