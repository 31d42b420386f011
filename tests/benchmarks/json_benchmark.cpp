// Parsing the largest replies the HTTP clients pass on (the 8 MiB body limit): an object of
// distinct members in scrambled order, an array of empty objects, and that array taken as a peer
// reply and as a server list, which read at most their first rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "http/body_limit.h"
#include "peers/fixed_zone_time.h"
#include "peers/peer_rows.h"
#include "servers/server_list.h"
#include "text/json_document.h"

namespace vextral {
namespace {

// {"k<n>":0,...} with distinct names in scrambled order (n runs through a permutation of the
// 32-bit numbers), as long as fits the body limit.
std::string wideObject() {
    std::string text = "{";
    for (std::uint32_t i = 0;; ++i) {
        const std::string member =
            (i == 0 ? "\"k" : ",\"k") + std::to_string(i * 2654435761u) + "\":0";
        if (text.size() + member.size() + 1 > kResponseBodyLimit)
            break;
        text += member;
    }
    return text + "}";
}

// [{},{},...] as long as fits the body limit.
std::string emptyObjects() {
    std::string text = "[{}";
    while (text.size() + 4 <= kResponseBodyLimit)
        text += ",{}";
    return text + "]";
}

void setBytes(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024 * 1024);
}

void parse(benchmark::State& state, std::string (*makeText)()) {
    const std::string text = makeText();
    for (auto _ : state) {
        JsonDocument document;
        benchmark::DoNotOptimize(document.parse(text));
    }
    setBytes(state, text);
}

void peerRowsOfEmptyObjects(benchmark::State& state) {
    const std::string text = emptyObjects();
    const FixedZoneTime zone(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(peerRowsFromReply(text, zone));
    setBytes(state, text);
}

void serversOfEmptyObjects(benchmark::State& state) {
    const std::string text = emptyObjects();
    for (auto _ : state)
        benchmark::DoNotOptimize(serversFromReply(text));
    setBytes(state, text);
}

BENCHMARK_CAPTURE(parse, wide_object, wideObject)
    ->Name("wide_object/parse")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, empty_objects, emptyObjects)
    ->Name("empty_objects/parse")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(peerRowsOfEmptyObjects)->Name("empty_objects/peer_rows")->Unit(benchmark::kMillisecond);
BENCHMARK(serversOfEmptyObjects)->Name("empty_objects/servers")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vextral

BENCHMARK_MAIN();
