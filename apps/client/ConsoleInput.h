#pragma once
// --console: input typed on standard input while the client runs, one event per line, applied in
// the frame after the line arrived (docs/client.md):
//
//   down X Y [BUTTON]    up X Y [BUTTON]    move X Y    click X Y [BUTTON] (down, up the next frame)
//   key NAME [press|down|up]    pause    resume    focus    blur    confirm    quit [CODE]
//
// or an entry of the --events format without "frame" ({"type": "pointerMove", "x": 5, "y": 9}).
// A line that does not read is reported and skipped; the run goes on.
#include <string>
#include <string_view>
#include <vector>

#include "ClientEvents.h"

namespace tessary::client {

// The events of one console line due in `frame` (a click gives two); false with `error` otherwise.
// An empty line gives no event.
bool ParseConsoleLine(std::string_view line, long long frame, std::vector<ClientEvent>& out,
                      std::string& error);

// Complete lines read from a file descriptor without blocking.
class ConsoleInput {
public:
    explicit ConsoleInput(int fd) : fd_(fd) {}
    // The lines that arrived since the last call (without their line ends).
    std::vector<std::string> TakeLines();
    // False once the input ended (end of file or an error).
    bool open() const { return open_; }

private:
    int fd_;
    bool open_ = true;
    std::string pending_;
};

}  // namespace tessary::client
