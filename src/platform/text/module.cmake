tessary_module(platform/text DEPS platform/math platform/log platform/reflect LIBS stb::stb
  TEST_LIBS tessary_platform_script)
