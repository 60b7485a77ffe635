// The frame trace: a run of two frames with a task and a script chunk gives a trace-event file that
// parses, with each frame's phases nested in the frame and in frame order, the task step inside the
// Tasks phase and the chunk inside the phase that ran it; nothing is written while tracing is off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/tasks/Waits.h"
#include "platform/time/Clock.h"
#include "platform/trace/FrameTrace.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Stepper : public Behaviour {
    TESSARY_COMPONENT(Stepper, Behaviour)

public:
    LuaEnv* env = nullptr;
    Task Run() {
        co_await NextFrame{};
        env->DoString("return 1 + 1", "step chunk");
    }
};

json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// The complete events of one name, in file order.
std::vector<json> Named(const json& events, const std::string& name) {
    std::vector<json> out;
    for (const json& e : events) {
        if (e.value("ph", "") == "X" && e.value("name", "") == name) out.push_back(e);
    }
    return out;
}

bool Inside(const json& inner, const json& outer) {
    const double start = inner["ts"], end = start + inner["dur"].get<double>();
    const double oStart = outer["ts"], oEnd = oStart + outer["dur"].get<double>();
    return start >= oStart && end <= oEnd + 1e-3;
}

TEST(FrameTraceTest, PhasesTasksAndChunksAreTracedInOrder) {
    const fs::path file = fs::temp_directory_path() / ("frame_trace_" + std::to_string(::getpid()) + ".json");
    LuaEnv env;
    World world(std::make_shared<ManualClock>());
    World::Scope scope(world);
    auto* stepper = world.CreateObject("Stepper")->AddComponent<Stepper>();
    stepper->env = &env;
    world.RunFrame(0.02);  // not traced

    std::string error;
    ASSERT_TRUE(trace::Start(file.string(), error)) << error;
    stepper->StartCoroutine(stepper->Run());
    world.RunFrame(0.02);
    world.RunFrame(0.02);
    std::thread([] { const trace::Scope s("download", "http://host/a.bin?key=secret"); }).join();
    ASSERT_TRUE(trace::Stop());
    world.RunFrame(0.02);  // after Stop: not traced

    const json trace = ReadJson(file);
    fs::remove(file);
    const json& events = trace.at("traceEvents");
    const std::vector<json> frames = Named(events, "Frame");
    ASSERT_EQ(frames.size(), 2u) << events.dump(1);
    EXPECT_EQ(frames[0]["args"]["frame"], 2);
    EXPECT_EQ(frames[1]["args"]["frame"], 3);
    EXPECT_EQ(frames[0]["cat"], "frame");
    EXPECT_EQ(frames[0]["tid"], 1);

    const std::vector<std::string> phases = {"Input",      "FixedStep",    "Update", "Tasks",      "Tweens",
                                             "LateUpdate", "CanvasUpdate", "Render", "EndOfFrame", "Destroy"};
    for (int f = 0; f < 2; ++f) {
        double previousEnd = frames[static_cast<size_t>(f)]["ts"];
        for (const std::string& phase : phases) {
            const std::vector<json> found = Named(events, phase);
            ASSERT_EQ(found.size(), 2u) << phase;
            const json& e = found[static_cast<size_t>(f)];
            EXPECT_TRUE(Inside(e, frames[static_cast<size_t>(f)])) << phase << " of frame " << f;
            EXPECT_GE(e["ts"].get<double>() + 1e-3, previousEnd) << phase << " starts after the phase before";
            previousEnd = e["ts"].get<double>() + e["dur"].get<double>();
        }
    }
    // The task ran synchronously to its first wait (outside any frame), then one step in frame 2's Tasks
    // phase, which ran the chunk.
    const std::vector<json> steps = Named(events, "task step");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(Inside(steps[1], Named(events, "Tasks")[0]));
    const std::vector<json> chunks = Named(events, "step chunk");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]["cat"], "script");
    EXPECT_TRUE(Inside(chunks[0], steps[1]));

    // Another thread gets its own number and name.
    const std::vector<json> downloads = Named(events, "http://host/a.bin?key=secret");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["tid"], 2);
    int named = 0;
    for (const json& e : events) {
        if (e.value("ph", "") == "M" && e["args"]["name"] == "worker 1") ++named;
    }
    EXPECT_EQ(named, 1);
    EXPECT_EQ(trace::WithoutQuery("http://host/a.bin?key=secret#x"), "http://host/a.bin");
}

TEST(FrameTraceTest, ThreadsTracingAtOnceWriteWholeEvents) {
    const fs::path file =
        fs::temp_directory_path() / ("frame_trace_threads_" + std::to_string(::getpid()) + ".json");
    std::string error;
    ASSERT_TRUE(trace::Start(file.string(), error)) << error;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) const trace::Scope s("web", "request \"quoted\"\n", "i", i);
        });
    }
    for (int i = 0; i < 200; ++i) const trace::Scope s("frame", "main work");
    for (std::thread& t : threads) t.join();
    ASSERT_TRUE(trace::Stop());
    const json events = ReadJson(file).at("traceEvents");
    fs::remove(file);
    EXPECT_EQ(Named(events, "request \"quoted\"\n").size(), 600u);
    EXPECT_EQ(Named(events, "main work").size(), 200u);
}

TEST(FrameTraceTest, AnUnwritableFileIsAnErrorAndTracingStaysOff) {
    std::string error;
    EXPECT_FALSE(trace::Start("/nonexistent-folder/trace.json", error));
    EXPECT_NE(error.find("/nonexistent-folder/trace.json"), std::string::npos);
    EXPECT_FALSE(trace::On());
    EXPECT_TRUE(trace::Stop());
}

}  // namespace
}  // namespace tessary
