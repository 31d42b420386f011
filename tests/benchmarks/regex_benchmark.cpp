// RegexObject beside std::regex and PCRE2 (interpreted) on the launcher's workloads: rewriting the
// edge's trace lines piece by piece, finding the assigned address in a piece of output, and
// finding adapter GUIDs in the edge's help text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "launcher_patterns.h"
#include "text/gbk.h"
#include "text/regex_engine.h"
#include "text/regex_object.h"

namespace vextral {
namespace {

const char* const kTrace = testing::kTracePattern;
// The replacement in the $n notation that RegexObject, std::regex_replace and pcre2_substitute are
// all given: group 3, the literal -12-, then groups 1 and 4, in brackets. traceEngine puts the
// same text together by hand, so a change here has to be made there too.
const char kTraceRewrite[] = "[$3-12-$1$4]";
const char* const kAddress = testing::kAddressPattern;
const char* const kGuid = testing::kGuidPattern;

std::string readData(const std::string& name) {
    std::string text = testing::readFixture(name);
    // An empty text would still be timed and give a meaningless figure, so it counts as missing
    // data and throws.
    if (text.empty())
        throw std::runtime_error("missing benchmark data " + name);
    return text;
}

// The edge's console output as the launcher reads it: CR LF lines, in pieces of up to 2048 bytes.
std::vector<std::string> outputPieces() {
    std::string output;
    for (const char* file :
         {"n2n-3.0/linux-edge-register-dhcp-v.txt", "n2n-3.0/linux-edge-register-dhcp.txt",
          "n2n-3.0/linux-edge-register-static.txt"})
        output += testing::toCrLf(readData(file));
    std::vector<std::string> pieces;
    // The cut falls every 2048 bytes wherever the lines end: 5000 bytes become pieces of 2048,
    // 2048 and 904, and a line may be split between two of them.
    for (size_t at = 0; at < output.size(); at += 2048)
        pieces.push_back(output.substr(at, 2048));
    return pieces;
}

// The non-empty lines of each piece.
std::vector<std::string> outputLines() {
    std::vector<std::string> lines;
    // Each piece is split by itself, so a line cut by a piece boundary comes out as two shorter
    // ones. If the cut falls between CR and LF, the CR is dropped here as the line's last
    // character and the lone LF opening the next piece gives an empty line, which is left out.
    for (const std::string& piece : outputPieces()) {
        size_t begin = 0;
        while (begin < piece.size()) {
            size_t end = piece.find('\n', begin);
            if (end == std::string::npos)
                end = piece.size();
            std::string line = piece.substr(begin, end - begin);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(line);
            // For a last line without LF, end is the piece's size, so this steps past the end and
            // the loop stops.
            begin = end + 1;
        }
    }
    return lines;
}

const std::string& addressPiece() {
    // Static because registerAll keeps a pointer to this string in the benchmarks it registers,
    // which run after it has returned. The text is built once, at the first call, outside any
    // timing.
    static const std::string piece = [] {
        for (const std::string& p : outputPieces()) {
            if (p.find("local tap device IP") != std::string::npos)
                return p;
        }
        throw std::runtime_error("no piece with the address");
    }();
    return piece;
}

const std::string& helpText() {
    // Static for the same reason as the address piece. The three adapter lines stand at the end,
    // so a search for all GUIDs has to go through the whole help text as well.
    static const std::string text = readData("n2n-3.0/win-edge-help.txt") +
                                    " {3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6D} - Ethernet 2\r\n"
                                    " {A1B2C3D4-E5F6-4789-ABCD-EF0123456789} - Vextral TAP\r\n"
                                    " {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} - Local Area\r\n";
    return text;
}

// ---- ours, through RegexObject (GBK in and out, as the launcher calls it)

void traceOurs(benchmark::State& state) {
    const std::vector<std::string> lines = outputLines();
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& line : lines) {
            // A new object for each line, given the pattern with each search: the cost of setting
            // up a search is part of the figure, whereas the other trace benchmarks compile the
            // pattern once before the loop.
            RegexObject regex;
            regex.search(kTrace, line);
            if (regex.matchCount() > 0 && regex.groupCount() == 6) {
                // Reading group 2 is part of the workload; traceStd and tracePcre read it too.
                benchmark::DoNotOptimize(regex.groupText(1, 2));
                total += regex.replaceAll(kTraceRewrite).size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

void countOurs(benchmark::State& state, const char* pattern, const std::string& subject) {
    for (auto _ : state) {
        RegexObject regex;
        regex.search(pattern, subject);
        benchmark::DoNotOptimize(regex.matchCount());
        benchmark::DoNotOptimize(regex.groupText(1, 1));
    }
}

// ---- ours, the engine alone on UTF-16 text, compiled once

struct Engine {
    std::unique_ptr<regex::Regex> regex;
    regex::Scratch scratch;
    // Offsets in pairs, filled by find: group g runs from slots[2g] to slots[2g + 1], and group 0
    // is the whole match.
    std::vector<int32_t> slots;
    explicit Engine(const char* pattern)
        : regex(regex::Regex::compile(gbkToUtf16(pattern), true, true)) {}
    // Counts matches that do not overlap, each search starting where the last match ended.
    int countAll(std::u16string_view subject) {
        int count = 0;
        size_t at = 0;
        while (at <= subject.size() && regex->find(subject, at, scratch, slots)) {
            ++count;
            // After an empty match the search moves on by one, or it would find the same place
            // forever: slots 3 and 7 continue at 7, slots 5 and 5 at 6. An empty match at the very
            // end puts at beyond the size and ends the loop.
            at = static_cast<size_t>(slots[1]) + (slots[1] == slots[0] ? 1 : 0);
        }
        return count;
    }
};

void traceEngine(benchmark::State& state) {
    // The conversion to UTF-16 is done before the loop, so that only the engine's work is timed.
    std::vector<std::u16string> lines;
    for (const std::string& line : outputLines())
        lines.push_back(gbkToUtf16(line));
    Engine engine(kTrace);
    for (auto _ : state) {
        size_t total = 0;
        for (const std::u16string& line : lines) {
            if (engine.regex->find(line, 0, engine.scratch, engine.slots)) {
                const auto& s = engine.slots;
                std::u16string out = u"[";
                // The pairs follow kTraceRewrite: s[6] and s[7] bound $3, s[2] and s[3] bound $1,
                // s[8] and s[9] bound $4. The rest of the line, from s[1] on, is then added
                // unchanged.
                out.append(line, s[6], s[7] - s[6]).append(u"-12-");
                out.append(line, s[2], s[3] - s[2]).append(line, s[8], s[9] - s[8]).append(u"]");
                out.append(line, s[1]);
                total += out.size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

void countEngine(benchmark::State& state, const char* pattern, const std::string& subject) {
    Engine engine(pattern);
    const std::u16string text = gbkToUtf16(subject);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.countAll(text));
}

// ---- the trace pattern on a line of slashes that never matches, the backtracking worst case:
// with the memo against plain backtracking (the engine as it was before the memo)

std::u16string slashLine(int slashes) {
    // For 3 slashes this gives "/// [a:b]".
    return std::u16string(static_cast<size_t>(slashes), u'/') + u" [a:b]";
}

void slashesEngine(benchmark::State& state, regex::WorkBound bound, int slashes) {
    Engine engine(kTrace);
    // The bound belongs to the scratch and not to the compiled pattern, so it has to be set before
    // the first search.
    engine.scratch.bound = bound;
    const std::u16string line = slashLine(slashes);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.countAll(line));
}

// ---- std::regex

const auto kStdFlags = std::regex::ECMAScript | std::regex::icase;

void traceStd(benchmark::State& state) {
    const std::vector<std::string> lines = outputLines();
    // Compiled once, outside the timing. Pattern and lines are taken as plain chars, with no GBK
    // conversion.
    const std::regex re(kTrace, kStdFlags);
    for (auto _ : state) {
        size_t total = 0;
        std::smatch match;
        for (const std::string& line : lines) {
            if (std::regex_search(line, match, re)) {
                benchmark::DoNotOptimize(match.str(2));
                // regex_replace does not use the match just found but searches the line again, so
                // a matching line is searched twice.
                total += std::regex_replace(line, re, kTraceRewrite).size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

void countStd(benchmark::State& state, const char* pattern, const std::string& subject) {
    const std::regex re(pattern, kStdFlags);
    for (auto _ : state) {
        int count = 0;
        // The iterator steps past empty matches by itself, so the loop needs no step of its own as
        // in the countAll methods.
        for (std::sregex_iterator it(subject.begin(), subject.end(), re), end; it != end; ++it)
            ++count;
        benchmark::DoNotOptimize(count);
    }
}

// ---- PCRE2, interpreted

struct Pcre {
    // Both are owned by this object and freed in the destructor, which is why copying is deleted:
    // two copies would free them twice.
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    explicit Pcre(const char* pattern) {
        int error;
        PCRE2_SIZE offset;
        // Without PCRE2_UTF the pattern and the text are matched byte by byte. If compiling fails,
        // code is null and nothing has to be freed before the throw.
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                             PCRE2_CASELESS | PCRE2_MULTILINE, &error, &offset, nullptr);
        if (!code)
            throw std::runtime_error("PCRE2 rejects the pattern");
        // Sized from the pattern, so the offset vector has room for all its groups.
        data = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~Pcre() {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
    Pcre(const Pcre&) = delete;
    Pcre& operator=(const Pcre&) = delete;

    bool match(const std::string& s, size_t at) {
        // pcre2_match gives a negative number for no match and also for an error, so both count as
        // no match here.
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), at, 0, data,
                           nullptr) >= 0;
    }
    int countAll(const std::string& s) {
        int count = 0;
        size_t at = 0;
        while (at <= s.size() && match(s, at)) {
            ++count;
            PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
            // The same rule as in Engine::countAll: v[0] and v[1] bound the whole match, and an
            // empty one moves the start on by one.
            at = v[1] + (v[1] == v[0] ? 1 : 0);
        }
        return count;
    }
};

void tracePcre(benchmark::State& state) {
    const std::vector<std::string> lines = outputLines();
    Pcre re(kTrace);
    // One buffer for all lines, allocated outside the timing. A line is at most one piece, 2048
    // bytes, so this is twice the longest input.
    std::string out(4096, '\0');
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& line : lines) {
            if (re.match(line, 0)) {
                PCRE2_SIZE* v = pcre2_get_ovector_pointer(re.data);
                // Group 2 has to be read before the substitution, which runs its own match in the
                // same match data and overwrites these offsets.
                benchmark::DoNotOptimize(line.substr(v[4], v[5] - v[4]));
                // Set anew for each line: pcre2_substitute takes the buffer's size from it and
                // leaves the result's length in it.
                PCRE2_SIZE length = out.size();
                pcre2_substitute(re.code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0,
                                 PCRE2_SUBSTITUTE_GLOBAL, re.data, nullptr,
                                 reinterpret_cast<PCRE2_SPTR>(kTraceRewrite), PCRE2_ZERO_TERMINATED,
                                 reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
                total += length;
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

void countPcre(benchmark::State& state, const char* pattern, const std::string& subject) {
    Pcre re(pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(re.countAll(subject));
}

void registerAll() {
    benchmark::RegisterBenchmark("trace/ours", traceOurs);
    benchmark::RegisterBenchmark("trace/engine", traceEngine);
    benchmark::RegisterBenchmark("trace/std_regex", traceStd);
    benchmark::RegisterBenchmark("trace/pcre2", tracePcre);
    // This registers slashes800/engine, slashes800/plain and slashes2000/engine. The plain run is
    // held to one iteration, as the library would otherwise choose the number itself.
    for (int slashes : {800, 2000}) {
        const std::string name = "slashes" + std::to_string(slashes);
        benchmark::RegisterBenchmark((name + "/engine").c_str(), [=](benchmark::State& s) {
            slashesEngine(s, regex::WorkBound::Automatic, slashes);
        });
        if (slashes <= 800) {  // plain backtracking takes seconds per search beyond
            benchmark::RegisterBenchmark((name + "/plain").c_str(), [=](benchmark::State& s) {
                slashesEngine(s, regex::WorkBound::Unbounded, slashes);
            })->Iterations(1);
        }
    }
    const struct {
        const char* name;
        const char* pattern;
        const std::string& subject;
    } counts[] = {{"address", kAddress, addressPiece()}, {"guid", kGuid, helpText()}};
    for (const auto& w : counts) {
        std::string name = w.name;
        // The lambdas run after this function has returned, when counts and w are gone. They
        // therefore copy the pattern pointer and the address of the static string that w.subject
        // refers to, not of anything in w.
        const char* pattern = w.pattern;
        const std::string* subject = &w.subject;
        benchmark::RegisterBenchmark((name + "/ours").c_str(),
                                     [=](benchmark::State& s) { countOurs(s, pattern, *subject); });
        benchmark::RegisterBenchmark((name + "/engine").c_str(), [=](benchmark::State& s) {
            countEngine(s, pattern, *subject);
        });
        benchmark::RegisterBenchmark((name + "/std_regex").c_str(),
                                     [=](benchmark::State& s) { countStd(s, pattern, *subject); });
        benchmark::RegisterBenchmark((name + "/pcre2").c_str(),
                                     [=](benchmark::State& s) { countPcre(s, pattern, *subject); });
    }
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    // The benchmarks are registered at run time, so they must be in place before
    // RunSpecifiedBenchmarks. Registering also loads the address piece and the help text, so
    // missing data for them stops the program before anything is measured.
    vextral::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
