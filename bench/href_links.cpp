// Link conversion of chat text: cost per byte at 1 KB, 10 KB and 100 KB, for ordinary chat and for
// hostile input (nested and unclosed tags), against the rich-text tag parser over the same bytes
// (the text generator's own linear pass) in the same run. Linear work shows as a flat ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/text/RichTextParser.h"
#include "platform/text/Utf8.h"
#include "ui/text/HrefConversion.h"

namespace {

using namespace tessary;

std::string Repeat(std::string_view part, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += part;
    return s;
}

std::string Chat(std::size_t bytes) {
    return Repeat("<href=7#player##Knight/> 说: 一起打副本吗? <href=S12#item##Sword#color|FF8000/> ", bytes);
}
std::string Hostile(std::size_t bytes) { return Repeat("<href=1#a##<href=2#b##<b><color=#", bytes) + "/>"; }

void Convert(benchmark::State& state, std::string (*make)(std::size_t)) {
    const std::string text = make(static_cast<std::size_t>(state.range(0)));
    std::string output;
    std::vector<HrefInfo> links;
    for (auto _ : state) {
        HrefConversion::Convert(text, Color::white(), true, text.size(), output, links);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Baseline: decode and parse the tags of the same text once.
void ParseTags(benchmark::State& state, std::string (*make)(std::size_t)) {
    const std::string text = make(static_cast<std::size_t>(state.range(0)));
    std::u32string decoded;
    std::vector<RichTextTag> tags;
    for (auto _ : state) {
        decoded.clear();
        Utf8::Decode(text, decoded);
        RichTextParser::Parse(decoded, tags);
        benchmark::DoNotOptimize(tags.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ConvertChat(benchmark::State& s) { Convert(s, &Chat); }
void BM_ConvertHostile(benchmark::State& s) { Convert(s, &Hostile); }
void BM_BaselineParseChat(benchmark::State& s) { ParseTags(s, &Chat); }
void BM_BaselineParseHostile(benchmark::State& s) { ParseTags(s, &Hostile); }

BENCHMARK(BM_BaselineParseChat)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);
BENCHMARK(BM_ConvertChat)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);
BENCHMARK(BM_BaselineParseHostile)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);
BENCHMARK(BM_ConvertHostile)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

}  // namespace
