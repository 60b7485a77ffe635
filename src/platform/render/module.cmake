tessary_module(platform/render DEPS platform/scene platform/math platform/log platform/app platform/reflect
  LIBS nlohmann_json::nlohmann_json
  TEST_LIBS tessary_platform_script)
