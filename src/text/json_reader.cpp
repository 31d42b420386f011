#include "text/json_reader.h"

#include <algorithm>
#include <vector>

#include "text/gbk.h"

namespace vextral::json {
namespace {

// Builds the tree from nlohmann's parse events; the events arrive without recursion.
class TreeBuilder {
  public:
    explicit TreeBuilder(Json& root) : root_(root) {}

    bool null() { return add(nullptr) != nullptr; }
    bool boolean(bool value) { return add(value) != nullptr; }
    bool number_integer(Json::number_integer_t value) {
        return add(static_cast<double>(value)) != nullptr;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return add(static_cast<double>(value)) != nullptr;
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return add(value) != nullptr;
    }
    bool string(Json::string_t& value) { return add(std::move(value)) != nullptr; }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) {
        open_.push_back(add(Json::object()));
        return true;
    }
    bool key(Json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() {
        keepLastOfRepeatedNames(open_.back()->get_ref<Json::object_t&>());
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back(add(Json::array()));
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const Json::exception& error) {
        failed_ = true;
        code_ = error.id;
        message_ = error.what();
        position_ = position;
        return false;
    }

    bool failed() const { return failed_; }
    int code() const { return code_; }
    const std::string& message() const { return message_; }
    std::size_t position() const { return position_; }

  private:
    using Members = Json::object_t::Container;

    // Only the innermost open container ever grows, so the pointers to the open containers stay
    // valid. Members are appended as they come, repeated names too (the object's own insert
    // would search its members one by one, quadratic in their number); end_object resolves the
    // repeats.
    Json* add(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            auto& items = parent.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        Members& members = parent.get_ref<Json::object_t&>();
        members.emplace_back(std::move(key_), std::move(value));
        return &members.back().second;
    }

    // A repeated member name keeps its first place and takes the last value. The members are
    // ordered by name (and place) once, so this takes O(n log n) comparisons of names.
    void keepLastOfRepeatedNames(Members& members) {
        if (members.size() < 2)
            return;
        order_.resize(members.size());
        for (std::size_t i = 0; i < order_.size(); ++i)
            order_[i] = i;
        std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            const int byName = members[a].first.compare(members[b].first);
            return byName != 0 ? byName < 0 : a < b;
        });
        // Within each run of one name, the first place takes the last value and the others go.
        std::vector<bool> dropped;
        for (std::size_t run = 0, next = 1; run < order_.size(); run = next, ++next) {
            while (next < order_.size() &&
                   members[order_[next]].first == members[order_[run]].first) {
                ++next;
            }
            if (next - run == 1)
                continue;
            if (dropped.empty())
                dropped.resize(members.size());
            members[order_[run]].second = std::move(members[order_[next - 1]].second);
            for (std::size_t i = run + 1; i < next; ++i)
                dropped[order_[i]] = true;
        }
        if (dropped.empty())
            return;
        // The names are const in the object's members, so the kept ones are copied over.
        Members kept;
        kept.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!dropped[i])
                kept.emplace_back(members[i].first, std::move(members[i].second));
        }
        members.swap(kept);
    }

    Json& root_;
    std::vector<Json*> open_;
    std::string key_;
    std::vector<std::size_t> order_;  // scratch of keepLastOfRepeatedNames
    bool failed_ = false;
    int code_ = 0;
    std::string message_;
    std::size_t position_ = 0;
};

// `position` counts the bytes the parser read, the offending one included; reading past the end
// counts as one more.
void locateFailure(std::string_view utf8, std::size_t position, ReadFailure& failure) {
    const std::size_t consumed = std::min(position, utf8.size());
    const std::string_view before = utf8.substr(0, consumed);
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    failure.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    failure.column =
        static_cast<int>(utf8ToUtf16(before.substr(lineStart)).size() + (position - consumed));
    const std::size_t lineEnd = utf8.find('\n', lineStart);
    std::string_view line =
        utf8.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                 : lineEnd - lineStart);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    failure.lineText = std::string(line);
}

}  // namespace

bool readJson(std::string_view utf8, Json& value, ReadFailure* failure) {
    value = nullptr;
    Json parsed;
    TreeBuilder builder(parsed);
    bool ok = false;
    try {
        ok = Json::sax_parse(utf8, &builder);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok && !builder.failed()) {
        value = std::move(parsed);
        return true;
    }
    if (failure) {
        *failure = ReadFailure{};
        failure->code = builder.code();
        failure->message = builder.message();
        locateFailure(utf8, builder.position(), *failure);
    }
    return false;
}

}  // namespace vextral::json
