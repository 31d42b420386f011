#include "text/json_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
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
    bool start_object(std::size_t) { return open(Json::object(), true); }
    bool key(Json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() {
        OpenContainer& object = open_[depth_ - 1];
        keepLastOfRepeatedNames(object.members);
        auto& members = object.value->get_ref<Json::object_t&>();
        members.reserve(object.members.size());
        for (auto& [name, value] : object.members)
            members.emplace_back(std::move(name), std::move(value));
        object.members.clear();
        --depth_;
        return true;
    }
    bool start_array(std::size_t) { return open(Json::array(), false); }
    bool end_array() {
        --depth_;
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
    // An object or array being read. An object's members are gathered here and go into the
    // object when it ends: the object's own insert searches its members one by one (quadratic
    // in their number), and its members' names are const, so each move of them would copy.
    struct OpenContainer {
        Json* value = nullptr;
        bool isObject = false;
        std::vector<std::pair<std::string, Json>> members;
    };

    // A slot of open_ above depth_ is kept for the next container at that depth, with the room
    // its members took.
    bool open(Json&& container, bool isObject) {
        Json* value = add(std::move(container));
        if (depth_ == open_.size())
            open_.emplace_back();
        open_[depth_].value = value;
        open_[depth_].isObject = isObject;
        ++depth_;
        return true;
    }

    // Only the innermost open container ever grows, so the pointers to the values of the open
    // containers stay valid.
    Json* add(Json&& value) {
        if (depth_ == 0) {
            root_ = std::move(value);
            return &root_;
        }
        OpenContainer& parent = open_[depth_ - 1];
        if (!parent.isObject) {
            auto& items = parent.value->get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        parent.members.emplace_back(std::move(key_), std::move(value));
        return &parent.members.back().second;
    }

    // A repeated member name keeps its first place and takes the last value. The names are
    // ordered (with their places) once, so this takes O(n log n) comparisons of names.
    void keepLastOfRepeatedNames(std::vector<std::pair<std::string, Json>>& members) {
        if (members.size() < 2)
            return;
        byName_.clear();
        for (std::size_t place = 0; place < members.size(); ++place)
            byName_.push_back({members[place].first, place});
        std::sort(byName_.begin(), byName_.end(), [](const NamePlace& a, const NamePlace& b) {
            const int order = a.name.compare(b.name);
            return order != 0 ? order < 0 : a.place < b.place;
        });
        // Within each run of one name, the first place takes the last value and the others go.
        std::vector<bool> dropped;
        for (std::size_t run = 0, next = 1; run < byName_.size(); run = next, ++next) {
            while (next < byName_.size() && byName_[next].name == byName_[run].name)
                ++next;
            if (next - run == 1)
                continue;
            if (dropped.empty())
                dropped.resize(members.size());
            members[byName_[run].place].second = std::move(members[byName_[next - 1].place].second);
            for (std::size_t i = run + 1; i < next; ++i)
                dropped[byName_[i].place] = true;
        }
        if (dropped.empty())
            return;
        std::size_t kept = 0;
        for (std::size_t place = 0; place < members.size(); ++place) {
            if (dropped[place])
                continue;
            if (kept != place)  // a string moved onto itself would lose its text
                members[kept] = std::move(members[place]);
            ++kept;
        }
        members.resize(kept);
    }

    struct NamePlace {
        std::string_view name;
        std::size_t place;
    };

    Json& root_;
    std::vector<OpenContainer> open_;
    std::size_t depth_ = 0;
    std::string key_;
    std::vector<NamePlace> byName_;  // scratch of keepLastOfRepeatedNames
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
