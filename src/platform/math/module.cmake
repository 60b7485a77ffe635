tessary_module(platform/math)
