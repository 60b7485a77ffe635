tessary_module(platform/text DEPS platform/math platform/log LIBS stb::stb)
