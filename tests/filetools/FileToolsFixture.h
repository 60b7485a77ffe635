/*
 * Gives each test a World, a folder of its own and a captured log. SetUp creates the folder and
 * registers the sink; TearDown removes both, so a derived fixture calls the base SetUp first and
 * the base TearDown last. The helpers take paths relative to that folder.
 */
#pragma once
// A fresh temporary folder per test, file helpers, and a log capture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/World.h"

namespace tessary {

// Messages may come from worker threads while a test reads, hence the mutex.
class LogCapture : public LogSink {
public:
    void Write(LogLevel, std::string_view message) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(message);
    }
    // Returns a copy, so Contains() searches without the lock. Contains() must not hold it itself:
    // the mutex is not recursive.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Contains(const std::string& fragment) {
        for (const std::string& line : Lines()) {
            if (line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class FileToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // Process id, clock and counter together keep folders apart across parallel runs and
        // within one process.
        root_ = std::filesystem::temp_directory_path() /
                ("tessary-filetools-" + std::to_string(::getpid()) + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(counter++));
        std::filesystem::create_directories(root_);
        log_ = std::make_shared<LogCapture>();
        Log::AddSink(log_);
    }
    void TearDown() override {
        Log::RemoveSink(log_);
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path Path(const std::string& relative) const { return root_ / relative; }
    void Write(const std::string& relative, const std::string& data) const {
        std::filesystem::create_directories(Path(relative).parent_path());
        std::ofstream(Path(relative), std::ios::binary) << data;
    }
    std::string Read(const std::string& relative) const { return ReadPath(Path(relative)); }
    static std::string ReadPath(const std::filesystem::path& path) {
        // A missing file reads as an empty string, like an empty one.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Runs a shell command inside the test folder.
    void Shell(const std::string& command) const {
        const std::string full = "cd '" + root_.string() + "' && " + command;
        ASSERT_EQ(std::system(full.c_str()), 0) << full;
    }
    // Every file and folder under `relative`, "/"-separated, sorted.
    std::vector<std::string> Tree(const std::string& relative = "") const {
        std::vector<std::string> out;
        const auto base = Path(relative);
        for (const auto& e : std::filesystem::recursive_directory_iterator(base)) {
            out.push_back(std::filesystem::relative(e.path(), base).generic_string());
        }
        // Directory iteration has no fixed order.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path root_;
    std::shared_ptr<LogCapture> log_;
    World world_;
    // Declared after world_, so it is destroyed while world_ still exists.
    World::Scope scope_{world_};
};

}  // namespace tessary
