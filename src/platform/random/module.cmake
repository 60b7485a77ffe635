tessary_module(platform/random DEPS platform/math)
