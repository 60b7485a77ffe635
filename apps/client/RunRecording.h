#pragma once
// --record FILE: the input and application events a run received (from the --events file, the
// console, --auto-confirm presses), written at the end in the --events format, followed by a
// "quit" in the frame after the last one with the run's exit code. Replaying the file with
// `--events FILE --fixed-dt S` (the step of the recorded run) runs the same frames with the same input.
#include <string>
#include <vector>

#include "ClientEvents.h"

namespace tessary::client {

// The --events format of `events` (one entry per line), which ParseClientEvents reads back.
std::string ClientEventsText(const std::vector<ClientEvent>& events);

class RunRecording {
public:
    void Add(const ClientEvent& event) { events_.push_back(event); }
    // The events that took effect by `lastFrame` (in the order they were added, stable by frame) and
    // the closing quit. False with `error` when the file cannot be written.
    bool Write(const std::string& path, long long lastFrame, int exitCode, std::string& error) const;
    std::vector<ClientEvent> Events(long long lastFrame, int exitCode) const;

private:
    std::vector<ClientEvent> events_;
};

}  // namespace tessary::client
