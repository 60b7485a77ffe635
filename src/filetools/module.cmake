tessary_module(filetools DEPS platform/zip platform/log)
