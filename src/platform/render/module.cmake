tessary_module(platform/render DEPS platform/scene platform/math platform/log platform/app)
