#pragma once
// Checks of tessary-client's option values: each refuses a bad value with one short line that says
// what is expected, so that the client exits with code 2 and that line (never a parser's own code).
#include <CLI/CLI.hpp>
#include <initializer_list>
#include <string>

namespace tessary::client {

// Exit codes of tessary-client (docs/client.md).
constexpr int kExitBadInput = 2;
constexpr int kExitScriptError = 3;
constexpr int kExitCacheRepaired = 4;  // --verify-cache found damaged files (and removed them)

// Limits: a run of more frames or seconds than this is a typo, and a step above a second is no
// frame rate a game runs at (it would also overflow the clock's tick count for very large steps).
constexpr long long kMaxFrames = 1'000'000'000'000LL;
constexpr double kMaxSeconds = 1'000'000'000.0;
constexpr double kMaxFixedStep = 1.0;

// A whole decimal number in [min, max].
CLI::Validator WholeNumber(long long min, long long max);
// A finite number of seconds in (min, max], or [min, max] when `minIncluded`.
CLI::Validator Seconds(double min, double max, bool minIncluded);
// "WxH": a screen size of whole pixels, each 1..100000.
CLI::Validator ScreenSize();
// "x,y,w,h": a rectangle of whole pixels, x and y at least 0, w and h 1..100000.
CLI::Validator PixelRect();
// The values of a checked --screen or --safe-area text (false for any other text).
bool ParseScreenSize(const std::string& text, int& width, int& height);
bool ParsePixelRect(const std::string& text, int& x, int& y, int& width, int& height);

// One of the given words.
CLI::Validator OneOf(std::initializer_list<const char*> words);

}  // namespace tessary::client
