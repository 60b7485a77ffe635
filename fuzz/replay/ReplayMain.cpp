// Runs a fuzz target without libFuzzer: every input file named on the command line (a folder: each
// file in it, in name order), then --mutations inputs made from them by a fixed pseudo-random sequence
// (--seed), so every build repeats the same run. CTest runs each target this way to catch a regression
// in a reader within seconds; the libFuzzer programs of the fuzz preset search much further.
//
//   replay_<target> [--mutations N] [--seed S] [--max-length L] <file or folder>...
//
// A failed check or a sanitizer report ends the process; the input that was running is first written
// to <target>-crash.bin in the working folder, ready to be run again alone or added to the corpus.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// A report of the undefined-behaviour checker ends in abort(), so that the SIGABRT handler below saves
// the input (that checker's runtime does not call the death callback).
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The input being run and where to save it, for the death handlers (no allocation there).
const Bytes* g_current = nullptr;
char g_crashPath[4096] = {};

void SaveCurrentInput() {
    static volatile sig_atomic_t saved = 0;
    if (saved || !g_current || !g_crashPath[0]) return;
    saved = 1;
    const int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < g_current->size()) {
        const ssize_t n = ::write(fd, g_current->data() + done, g_current->size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    static const char kNote[] = "replay: the failing input was written to ";
    [[maybe_unused]] ssize_t ignored = ::write(2, kNote, sizeof(kNote) - 1);
    ignored = ::write(2, g_crashPath, std::strlen(g_crashPath));
    ignored = ::write(2, "\n", 1);
}

void OnSignal(int signal) {
    SaveCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool ReadFile(const fs::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Changes of the kinds that find reader faults: bit flips, boundary values, structural characters,
// insertions, deletions, repeated chunks, chunks of other seeds, truncation; and for texts, which most
// byte changes only make unreadable, numbers, quoted strings and lines swapped for others.
class Mutator {
public:
    Mutator(uint64_t seed, size_t maxLength) : random_(seed), maxLength_(maxLength) {}

    Bytes Make(const std::vector<Bytes>& seeds) {
        Bytes input = seeds[Below(seeds.size())];
        const size_t steps = 1 + Below(4);
        for (size_t i = 0; i < steps; ++i) Step(input, seeds);
        if (input.size() > maxLength_) input.resize(maxLength_);
        return input;
    }

private:
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random_() % n); }
    uint8_t Byte() { return static_cast<uint8_t>(random_()); }

    void Step(Bytes& in, const std::vector<Bytes>& seeds) {
        static constexpr uint8_t kSpecial[] = {0,   1,   0x7f, 0x80, 0xff, '"', '\\', '{',
                                               '}', '[', ']',  ',',  ':',  '/', '.',  '0',
                                               '9', '-', 'e',  ' ',  '\n', '<', '>',  '%'};
        static constexpr uint64_t kNumbers[] = {0,
                                                1,
                                                0x7f,
                                                0x80,
                                                0xff,
                                                0x7fff,
                                                0xffff,
                                                0x7fffffff,
                                                0xffffffff,
                                                0x80000000,
                                                0xffffffffffffffffull,
                                                0x7fffffffffffffffull};
        const size_t at = Below(in.size() + 1);
        switch (Below(12)) {
            case 0:
                if (!in.empty()) in[Below(in.size())] ^= static_cast<uint8_t>(1u << Below(8));
                break;
            case 1:
                if (!in.empty()) in[Below(in.size())] = Byte();
                break;
            case 2:
                if (!in.empty()) in[Below(in.size())] = kSpecial[Below(std::size(kSpecial))];
                break;
            case 3: {
                const size_t n = 1 + Below(8);
                for (size_t i = 0; i < n; ++i)
                    in.insert(in.begin() + static_cast<std::ptrdiff_t>(at), Byte());
                break;
            }
            case 4: {
                const size_t n = std::min(in.size() - std::min(at, in.size()), 1 + Below(16));
                in.erase(in.begin() + static_cast<std::ptrdiff_t>(at),
                         in.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
            case 5: {  // a chunk of this input repeated elsewhere
                if (in.empty()) break;
                const size_t from = Below(in.size());
                const size_t n = 1 + Below(std::min<size_t>(in.size() - from, 64));
                const Bytes chunk(in.begin() + static_cast<std::ptrdiff_t>(from),
                                  in.begin() + static_cast<std::ptrdiff_t>(from + n));
                in.insert(in.begin() + static_cast<std::ptrdiff_t>(Below(in.size() + 1)), chunk.begin(),
                          chunk.end());
                break;
            }
            case 6: {  // a chunk of another seed
                const Bytes& other = seeds[Below(seeds.size())];
                if (other.empty()) break;
                const size_t from = Below(other.size());
                const size_t n = 1 + Below(std::min<size_t>(other.size() - from, 64));
                in.insert(in.begin() + static_cast<std::ptrdiff_t>(at),
                          other.begin() + static_cast<std::ptrdiff_t>(from),
                          other.begin() + static_cast<std::ptrdiff_t>(from + n));
                break;
            }
            case 7: {  // a boundary value as a little-endian integer of 1, 2, 4 or 8 bytes
                const size_t width = size_t{1} << Below(4);
                if (in.size() < width) break;
                const size_t pos = Below(in.size() - width + 1);
                const uint64_t value = kNumbers[Below(std::size(kNumbers))];
                for (size_t i = 0; i < width; ++i) in[pos + i] = static_cast<uint8_t>(value >> (8 * i));
                break;
            }
            case 8:
                in.resize(Below(in.size() + 1));
                break;
            case 9:  // text: a number replaced by a boundary value
                ReplaceToken(in, IsNumberByte, kNumberTexts[Below(std::size(kNumberTexts))]);
                break;
            case 10: {  // text: a quoted string replaced by one of another seed, or by an odd one
                const Bytes& other = seeds[Below(seeds.size())];
                const std::string replacement =
                    Below(3) == 0 ? std::string(kStringTexts[Below(std::size(kStringTexts))])
                                  : QuotedStringOf(other);
                if (!replacement.empty()) ReplaceQuoted(in, replacement);
                break;
            }
            default: {  // text: a line dropped or repeated
                const size_t begin = LineStart(in, Below(in.size() + 1));
                size_t end = begin;
                while (end < in.size() && in[end] != '\n') ++end;
                if (end < in.size()) ++end;
                const Bytes line(in.begin() + static_cast<std::ptrdiff_t>(begin),
                                 in.begin() + static_cast<std::ptrdiff_t>(end));
                if (Below(2) == 0) {
                    in.erase(in.begin() + static_cast<std::ptrdiff_t>(begin),
                             in.begin() + static_cast<std::ptrdiff_t>(end));
                } else {
                    in.insert(in.begin() + static_cast<std::ptrdiff_t>(end), line.begin(), line.end());
                }
                break;
            }
        }
    }

    static constexpr const char* kNumberTexts[] = {"0",
                                                   "-1",
                                                   "1",
                                                   "255",
                                                   "256",
                                                   "65535",
                                                   "65536",
                                                   "2147483647",
                                                   "2147483648",
                                                   "-2147483649",
                                                   "4294967299",
                                                   "9223372036854775807",
                                                   "18446744073709551615",
                                                   "1e300",
                                                   "-1e300",
                                                   "1e-300",
                                                   "0.5",
                                                   "-0",
                                                   "3.4028236e38",
                                                   "1e999",
                                                   "NaN"};
    static constexpr const char* kStringTexts[] = {
        "\"\"",     "\"..\"", "\"/\"", "\"\\u0000\"", "\"\\ud800\"", "\"\xe4\xb8\xad\"",
        "\"\xff\"", "null",   "true",  "[]",          "{}"};

    static bool IsNumberByte(uint8_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e'; }

    static size_t LineStart(const Bytes& in, size_t at) {
        while (at > 0 && in[at - 1] != '\n') --at;
        return at;
    }

    // Replaces the run of `belongs` bytes found at or after a random place.
    void ReplaceToken(Bytes& in, bool (*belongs)(uint8_t), std::string_view text) {
        size_t begin = Below(in.size() + 1);
        while (begin < in.size() && !(in[begin] >= '0' && in[begin] <= '9')) ++begin;
        if (begin >= in.size()) return;
        while (begin > 0 && belongs(in[begin - 1])) --begin;
        size_t end = begin;
        while (end < in.size() && belongs(in[end])) ++end;
        in.erase(in.begin() + static_cast<std::ptrdiff_t>(begin),
                 in.begin() + static_cast<std::ptrdiff_t>(end));
        in.insert(in.begin() + static_cast<std::ptrdiff_t>(begin), text.begin(), text.end());
    }

    // The span [begin, end) of the quoted string starting at or after `from`, or false.
    static bool FindQuoted(const Bytes& in, size_t from, size_t& begin, size_t& end) {
        while (from < in.size() && in[from] != '"') ++from;
        if (from >= in.size()) return false;
        for (size_t i = from + 1; i < in.size(); ++i) {
            if (in[i] == '\\') {
                ++i;
            } else if (in[i] == '"') {
                begin = from;
                end = i + 1;
                return true;
            }
        }
        return false;
    }

    std::string QuotedStringOf(const Bytes& in) {
        size_t begin = 0, end = 0;
        if (!FindQuoted(in, Below(in.size() + 1), begin, end)) return {};
        return std::string(in.begin() + static_cast<std::ptrdiff_t>(begin),
                           in.begin() + static_cast<std::ptrdiff_t>(end));
    }

    void ReplaceQuoted(Bytes& in, const std::string& text) {
        size_t begin = 0, end = 0;
        if (!FindQuoted(in, Below(in.size() + 1), begin, end)) return;
        in.erase(in.begin() + static_cast<std::ptrdiff_t>(begin),
                 in.begin() + static_cast<std::ptrdiff_t>(end));
        in.insert(in.begin() + static_cast<std::ptrdiff_t>(begin), text.begin(), text.end());
    }

    std::mt19937_64 random_;
    size_t maxLength_;
};

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--mutations N] [--seed S] [--max-length L] <file or folder>...\n",
                 program);
    return 2;
}

bool ParseCount(const char* text, uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t mutations = 0;
    uint64_t seed = 1;
    uint64_t maxLength = 1 << 16;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        uint64_t* option = arg == "--mutations"    ? &mutations
                           : arg == "--seed"       ? &seed
                           : arg == "--max-length" ? &maxLength
                                                   : nullptr;
        if (option) {
            if (i + 1 >= argc || !ParseCount(argv[++i], *option)) return Usage(argv[0]);
        } else if (arg.rfind("--", 0) == 0) {
            return Usage(argv[0]);
        } else {
            inputs.emplace_back(arg);
        }
    }

    std::vector<fs::path> files;
    for (const fs::path& input : inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            std::vector<fs::path> inFolder;
            for (const auto& entry : fs::directory_iterator(input, ec))
                if (entry.is_regular_file()) inFolder.push_back(entry.path());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (fs::is_regular_file(input, ec)) {
            files.push_back(input);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", input.c_str());
            return 2;
        }
    }

    const std::string name = fs::path(argv[0]).filename().string();
    std::snprintf(g_crashPath, sizeof(g_crashPath), "%s-crash.bin", name.c_str());
    for (int signal : {SIGILL, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGTRAP}) std::signal(signal, OnSignal);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrentInput);

    const auto start = std::chrono::steady_clock::now();
    std::vector<Bytes> seeds;
    for (const fs::path& file : files) {
        Bytes bytes;
        if (!ReadFile(file, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 2;
        }
        seeds.push_back(std::move(bytes));
    }
    const Bytes empty;
    g_current = &empty;
    LLVMFuzzerTestOneInput(empty.data(), 0);
    for (const Bytes& input : seeds) {
        g_current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    if (seeds.empty()) seeds.push_back(empty);
    Mutator mutator(seed, maxLength);
    for (uint64_t i = 0; i < mutations; ++i) {
        const Bytes input = mutator.Make(seeds);
        g_current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    g_current = nullptr;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("replay: %s: %zu seed inputs and %llu mutations passed in %.1f s\n", name.c_str(),
                files.size(), static_cast<unsigned long long>(mutations), seconds);
    return 0;
}
