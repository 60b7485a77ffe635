// JSON text -> Lua table and back, native.JsonHelper against lua-cjson (Debian package lua-cjson) loaded
// into the same Lua 5.4 state, on documents of typical game records of about 2 KB, 100 KB and 1 MB.
// Each side encodes the table its own decoder made (the round trip a script does). Prints the ratio
// JsonHelper / cjson of the median times per case at the end (goal: <= 1.0 for decode and encode), and
// the time to decode the whole script repository of the sample content when it has been packed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/script/LuaEnv.h"
#include "script/LuaCodeEncryDataRepository.h"
#include "script/LuaCodeSourcesStep.h"
#include "script/ScriptTypes.h"

namespace tessary {
namespace {

// A player's hero roster, the kind of document a game client exchanges with its server.
std::string Record(int i) {
    static const char* names[] = {"铁甲骑士", "Shadow Archer", "冰霜法师", "Sky Lancer", "暗影刺客"};
    // snprintf cuts off text that does not fit, which would leave broken JSON, so the buffer has
    // to grow along with the format.
    char buffer[640];
    // Mixes integers, fractions, booleans, null, nested objects and an empty array. uid lies above
    // 2^53, beyond the range where a double holds every integer. In the raw string the backslashes
    // of note stay in the text, so a decoder has to resolve the escapes.
    std::snprintf(
        buffer, sizeof buffer,
        R"({"id":%d,"uid":%lld,"name":"%s","level":%d,"exp":%d,"hp":%.2f,"star":%d,)"
        R"("attrs":{"atk":%d,"def":%d,"crit":%.3f,"speed":%d},"skills":[%d,%d,%d],)"
        R"("equips":[{"slot":1,"item":%d,"refine":%d},{"slot":2,"item":%d,"refine":0}],)"
        R"("tags":["hero","rank_%d"],"locked":%s,"guild":null,"buffs":[],"note":"line\n\"quoted\""})",
        10000 + i, 7205759403792793600LL + i, names[i % 5], i % 90 + 1, i * 1237, 1234.5 + i, i % 6,
        300 + i % 97, 200 + i % 53, 0.125 + (i % 7) / 100.0, 100 + i % 31, 1000 + i, 2000 + i % 13,
        3000 + i % 7, 50000 + i, i % 11, 60000 + i, i % 4, i % 3 ? "true" : "false");
    return buffer;
}

// The size is tested before a record is added, so the result is at least the requested length and
// exceeds it by no more than about one record and the closing brackets.
std::string Document(std::size_t bytes) {
    std::string doc = R"({"version":3,"player":{"name":"测试玩家","vip":5},"heroes":[)";
    for (int i = 0; doc.size() < bytes; ++i) {
        if (i) doc += ',';
        doc += Record(i);
    }
    doc += "]}";
    return doc;
}

// One Lua state shared by the benchmarks, with functions and texts held as registry references.
// These keep the values from being collected and let the timed loops push them without a global
// lookup or a string copy.
struct Fixture {
    std::unique_ptr<LuaEnv> env;
    bool cjson = false;
    std::map<std::size_t, int> texts;  // document size -> registry reference of the text
    int functions[2][2] = {};          // [side][0 decode, 1 encode] registry references

    static Fixture& Get() {
        static Fixture f = Make();
        return f;
    }
    static Fixture Make() {
        Fixture f;
        RegisterScriptTypes();
        f.env = std::make_unique<LuaEnv>();
        OpenScriptLibs(*f.env);
        lua_State* L = f.env->state();
        // pcall turns a missing module into a false result instead of an error. The order in
        // _bench_functions matters: decode before encode, JsonHelper before cjson, as the loop
        // below derives the array position from it.
        LuaResult r = f.env->DoString(R"(
            package.cpath = "/usr/lib/x86_64-linux-gnu/lua/5.4/?.so;" .. package.cpath
            local ok, cjson = pcall(require, "cjson")
            if not ok then return false end
            cjson.encode_max_depth(512)
            cjson.decode_max_depth(512)
            _bench_functions = {native.JsonHelper.To, native.JsonHelper.ToJson, cjson.decode, cjson.encode}
            return true
        )");
        f.cjson = r.ok && !r.values.empty() && r.values[0].AsBool();
        if (!f.cjson) {
            std::fprintf(stderr, "lua-cjson is not installed (apt-get install lua-cjson): no baseline\n");
            // Leaves texts and functions unfilled; Decode and Encode test cjson first and skip the
            // benchmark.
            return f;
        }
        lua_getglobal(L, "_bench_functions");
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(L, -1, i + 1);
            // Index 2, cjson.decode, goes to functions[1][0]. luaL_ref pops the value it stores,
            // so the table is back on top of the stack for the next round.
            f.functions[i / 2][i % 2] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        lua_pop(L, 1);
        for (std::size_t size : {std::size_t{2} << 10, std::size_t{100} << 10, std::size_t{1} << 20}) {
            const std::string doc = Document(size);
            lua_pushlstring(L, doc.data(), doc.size());
            f.texts[size] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        return f;
    }
};

// side 0: JsonHelper, 1: cjson.
void Decode(benchmark::State& state, int side, std::size_t size) {
    Fixture& f = Fixture::Get();
    if (!f.cjson) return state.SkipWithError("no lua-cjson");
    lua_State* L = f.env->state();
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.functions[side][0]);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.texts[size]);
        lua_call(L, 1, 1);
        if (!lua_istable(L, -1)) return state.SkipWithError("decode failed");
        // Dropping the table keeps the stack level across iterations. Garbage collection that the
        // decoding sets off falls inside the measured time.
        lua_pop(L, 1);
    }
    // Clears the leftover tables after the timing, so the next benchmark on this shared state does
    // not pay for them.
    lua_gc(L, LUA_GCCOLLECT);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Decodes the text once with the same side's decoder, outside the timing, and then encodes that
// table repeatedly. Each library thus handles the table form it produces itself.
void Encode(benchmark::State& state, int side, std::size_t size) {
    Fixture& f = Fixture::Get();
    if (!f.cjson) return state.SkipWithError("no lua-cjson");
    lua_State* L = f.env->state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.functions[side][0]);
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.texts[size]);
    lua_call(L, 1, 1);
    const int table = luaL_ref(L, LUA_REGISTRYINDEX);
    std::size_t length = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.functions[side][1]);
        lua_rawgeti(L, LUA_REGISTRYINDEX, table);
        lua_call(L, 1, 1);
        // For a string this is its length in bytes, so the check after the loop can tell a real
        // document from a nil result, which gives 0.
        length = lua_rawlen(L, -1);
        lua_pop(L, 1);
    }
    // Only a rough check: the two encoders need not produce the same length as the source text, so
    // half the nominal size is enough.
    if (length < size / 2) state.SkipWithError("encode failed");
    // The reference has to go before the collection below, or the table would still be reachable
    // and survive it.
    luaL_unref(L, LUA_REGISTRYINDEX, table);
    lua_gc(L, LUA_GCCOLLECT);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Prints JsonHelper / cjson per case from the medians (or single runs).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A median replaces whatever is stored under the name, while a single run is stored only if
    // there is nothing yet. The table therefore works with and without repetitions.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && !times_.count(name)) {
                times_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Pairs the collected names once the runs are over: decode_2KB/JsonHelper is matched with
    // decode_2KB/cjson. Times of 40 and 50 print as 0.80. Cases without a baseline, such as
    // filtered ones, are left out.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nJsonHelper / cjson (median time; below 1.0 is faster than cjson):\n");
        for (const auto& [name, time] : times_) {
            const std::string::size_type at = name.find("/JsonHelper");
            if (at == std::string::npos) continue;
            std::string baseline = name;
            // 11 is the length of /JsonHelper and must change together with that text.
            baseline.replace(at, 11, "/cjson");
            auto it = times_.find(baseline);
            if (it == times_.end() || it->second <= 0) continue;
            std::printf("  %-28s %.2f\n", name.substr(0, at).c_str(), time / it->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

// The sample's scripts packed into a repository and decoded module by module, as at start-up.
void ReportRepositoryDecode() {
    // Found from this source file's own path: its directory, then one level up, then the sample
    // content.
    const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "sample/content/Assets/LuaAssets";
    std::vector<std::pair<std::string, std::string>> modules;
    std::error_code ec;
    // The error_code forms do not throw. A missing directory sets ec and ends the loop at once, so
    // modules stays empty and the report is skipped.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".lua") continue;
        std::FILE* file = std::fopen(it->path().c_str(), "rb");
        if (!file) continue;
        std::string text;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
        std::fclose(file);
        // A script at ui/Main.lua below the root becomes the module name ui/Main, with forward
        // slashes on every platform.
        modules.emplace_back(it->path().lexically_relative(root).replace_extension().generic_string(), text);
    }
    if (modules.empty()) return;
    constexpr const char* kPass = "BenchPass16Chars";
    // LuaCode() takes no password argument, so it is set on the class here, with the same value
    // that BuildRepository is given.
    LuaCodeEncryData::SetPassWord(kPass);
    const nlohmann::json asset = LuaCodeSourcesStep::BuildRepository(modules, kPass).ToJson();
    std::size_t bytes = 0;
    constexpr int kRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    // Rebuilds the repository from the JSON value in each round, so reading and decoding are both
    // timed. bytes adds up over the rounds and is divided by kRounds when printed, as the time is.
    for (int round = 0; round < kRounds; ++round) {
        std::string error;
        auto repository = LuaCodeEncryDataRepository::FromJson(asset, error);
        for (const auto& record : repository->LuaCodeEncryDatas) bytes += record->LuaCode().size();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("\nSample script repository: %zu modules, %zu bytes of text: read + decode %.3f ms\n",
                modules.size(), bytes / kRounds, ms / kRounds);
    LuaCodeEncryData::SetPassWord({});
}

}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    using namespace tessary;
    Log::SetMinimumLevel(LogLevel::Warning);
    // The keys must equal the sizes prepared in Fixture::Make, because the benchmarks use them to
    // look up the document text.
    static const std::map<std::size_t, std::string> sizes = {
        {std::size_t{2} << 10, "2KB"}, {std::size_t{100} << 10, "100KB"}, {std::size_t{1} << 20, "1MB"}};
    for (const auto& [size, label] : sizes) {
        for (int side = 0; side < 2; ++side) {
            const std::string who = side == 0 ? "JsonHelper" : "cjson";
            // A plain copy for the lambdas to capture, since structured bindings cannot be
            // captured before C++20.
            const std::size_t s = size;
            benchmark::RegisterBenchmark(("decode_" + label + "/" + who).c_str(),
                                         [side, s](benchmark::State& st) { Decode(st, side, s); });
            benchmark::RegisterBenchmark(("encode_" + label + "/" + who).c_str(),
                                         [side, s](benchmark::State& st) { Encode(st, side, s); });
        }
    }
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.1";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    // Inserted right after the program name, ahead of the user's own flags. Flags are read in
    // order, so a repetition count given on the command line overrides the 9 set here.
    args.insert(args.begin() + 1, {repetitions, interleave, minTime, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ReportRepositoryDecode();
    return 0;
}
