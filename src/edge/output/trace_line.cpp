#include "edge/output/trace_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "text/regex_object.h"

namespace vextral {
namespace {

constexpr std::string_view kTraceLinePattern = R"((.+?)/(.+?)/([0-9]{4})(.+?) \[(.+?):(.+?)])";

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::size_t kNone = std::string_view::npos;

// Printable and control ASCII without NUL and LF: where "." matches every byte and each byte is a
// character of its own.
bool isPlainAsciiLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte != 0 && byte != '\n' && byte < 0x80;
    });
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The groups of one match, as [begin, end) offsets in the line.
struct TraceMatch {
    std::size_t end = 0;  // where the match ends
    std::string_view day, month, year, time;
};

// The expression's lazy groups take the shortest text that lets the rest match, the first group
// first, so its match from `start` is the least (slash, slash, " [", ":", "]") position tuple for
// which every later part still finds its text. The latest positions that leave the parts after
// them room tell which earlier choices can still be completed.
class TraceMatcher {
  public:
    explicit TraceMatcher(std::string_view line) : line_(line) {
        const std::size_t lastClose = line.rfind(']');
        if (lastClose == kNone || lastClose < 2) {
            return;
        }
        const std::size_t lastColon = line.rfind(':', lastClose - 2);  // its ":" before its "]"
        if (lastColon == kNone || lastColon < 3) {
            return;
        }
        lastOpen_ = line.rfind(" [", lastColon - 3);  // " [" then at least one character
        for (std::size_t at = line.find('/'); lastOpen_ != kNone && at != kNone;
             at = line.find('/', at + 1)) {
            if (isYearSlash(at)) {
                yearSlashes_.push_back(at);
            }
        }
    }

    std::optional<TraceMatch> matchFrom(std::size_t start) const {
        if (yearSlashes_.empty()) {
            return std::nullopt;
        }
        // The first slash after at least one character that leaves room for the year's slash.
        const std::size_t daySlash = line_.find('/', start + 1);
        if (daySlash == kNone || daySlash + 2 > yearSlashes_.back()) {
            return std::nullopt;
        }
        const std::size_t yearSlash =
            *std::lower_bound(yearSlashes_.begin(), yearSlashes_.end(), daySlash + 2);
        const std::size_t timeStart = yearSlash + 5;
        const std::size_t open = line_.find(" [", timeStart + 1);
        const std::size_t colon = line_.find(':', open + 3);
        const std::size_t close = line_.find(']', colon + 2);
        TraceMatch match;
        match.end = close + 1;
        match.day = line_.substr(start, daySlash - start);
        match.month = line_.substr(daySlash + 1, yearSlash - daySlash - 1);
        match.year = line_.substr(yearSlash + 1, 4);
        match.time = line_.substr(timeStart, open - timeStart);
        return match;
    }

  private:
    // A slash followed by four digits, after which the time and the source still fit.
    bool isYearSlash(std::size_t at) const {
        if (at + 5 > line_.size()) {
            return false;
        }
        for (std::size_t i = at + 1; i <= at + 4; ++i) {
            if (!isDigit(line_[i])) {
                return false;
            }
        }
        return at + 5 + 1 <= lastOpen_;  // the time takes at least one character
    }

    std::string_view line_;
    std::size_t lastOpen_ = kNone;
    std::vector<std::size_t> yearSlashes_;
};

}  // namespace

std::string monthNumber(std::string_view name) {
    for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
        if (name == kMonthNames[i]) {
            const std::size_t number = i + 1;
            return (number < 10 ? "0" : "") + std::to_string(number);
        }
    }
    return std::string(name) + "a";
}

std::optional<std::string> traceLineInLogForm(std::string_view line) {
    if (!isPlainAsciiLine(line)) {
        return traceLineInLogFormByRegex(line);
    }
    const TraceMatcher matcher(line);
    std::optional<TraceMatch> match = matcher.matchFrom(0);
    if (!match) {
        return std::nullopt;
    }
    // The regular-expression path puts the month into its replacement text, where "$" begins a
    // reference ("$1", "$&", "$$", ...); such a month is left to it rather than copied here.
    if (match->month.find('$') != kNone) {
        return traceLineInLogFormByRegex(line);
    }
    // Every replacement takes the month of the first match. A later match starts where the one
    // before ended, since its first group takes whatever lies between.
    const std::string month = monthNumber(match->month);
    std::string logged;
    std::size_t at = 0;
    for (; match; match = matcher.matchFrom(at)) {
        logged.append("[").append(match->year).append("-").append(month).append("-");
        logged.append(match->day).append(match->time).append("]");
        at = match->end;
        if (at == line.size()) {
            break;
        }
    }
    logged.append(line.substr(at));
    return logged;
}

std::optional<std::string> traceLineInLogFormByRegex(std::string_view line) {
    RegexObject trace;
    trace.search(kTraceLinePattern, line);
    if (trace.matchCount() == 0) {
        return std::nullopt;
    }
    if (trace.groupCount() != 6) {
        return std::string(line);
    }
    const std::string month = monthNumber(trace.groupText(1, 2));
    return trace.replaceAll("[$3-" + month + "-$1$4]");
}

}  // namespace vextral
