#pragma once
// --watch: the loose script files of --lua-dir reloaded between frames when they change
// (script/ScriptReloader), looked at every quarter second of wall time.
#include <chrono>
#include <memory>
#include <string>

namespace tessary {
class LuaEnv;
class ScriptReloader;
}  // namespace tessary

namespace tessary::client {

class ScriptWatch {
public:
    explicit ScriptWatch(std::string folder);
    ~ScriptWatch();
    ScriptWatch(const ScriptWatch&) = delete;
    ScriptWatch& operator=(const ScriptWatch&) = delete;

    // Between frames: starts watching once the script environment exists, then polls.
    void BetweenFrames();
    // Before the environment goes away.
    void Stop();

private:
    std::string folder_;
    std::weak_ptr<LuaEnv> env_;
    std::unique_ptr<ScriptReloader> reloader_;
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace tessary::client
