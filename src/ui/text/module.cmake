tessary_module(ui/text DEPS boot platform/ui platform/text platform/events platform/math platform/log platform/scene
  platform/reflect platform/script platform/settings
  LIBS PkgConfig::PCRE2 fmt::fmt
  TEST_LIBS tessary_modules)
