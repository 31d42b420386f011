#include "edge/edge_option_reader.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace vextral {
namespace {

// The Windows edge's short options: a letter followed by ":" takes an argument, by "::" an
// argument that only an attached one gives.
constexpr std::string_view kShortOptions =
    "k:a:c:Eu:g:m:M:s:d:l:p:fvhrt:i:I:J:P:S::DL:z::A::Hn:R:e:x:";

enum class Argument { None, Required, Optional };

std::optional<Argument> shortOption(char letter) {
    const std::size_t at = letter == ':' ? std::string_view::npos : kShortOptions.find(letter);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view after = kShortOptions.substr(at + 1);
    if (after.starts_with("::")) {
        return Argument::Optional;
    }
    return after.starts_with(':') ? Argument::Required : Argument::None;
}

struct LongOption {
    std::string_view name;
    bool takesArgument;
    char letter;  // '\0': the option has no letter
};

constexpr std::array<LongOption, 9> kLongOptions = {{
    {"community", true, 'c'},
    {"supernode-list", true, 'l'},
    {"tap-device", true, 'd'},
    {"euid", true, 'u'},
    {"egid", true, 'g'},
    {"verbose", false, 'v'},
    {"help", false, '\0'},
    {"select-rtt", false, '\0'},
    {"management-password", true, '\0'},
}};

// The long option the name stands for: its full name, or the start of exactly one.
const LongOption* longOption(std::string_view name) {
    const LongOption* shortened = nullptr;
    int candidates = 0;
    for (const LongOption& option : kLongOptions) {
        if (option.name == name) {
            return &option;
        }
        if (option.name.starts_with(name)) {
            shortened = &option;
            ++candidates;
        }
    }
    return candidates == 1 ? shortened : nullptr;
}

class OptionReader {
  public:
    explicit OptionReader(const std::vector<std::string>& words) : words_(words) {}

    std::vector<EdgeOption> readAll() {
        while (next_ < words_.size()) {
            const std::string_view word = words_[next_++];
            if (word == "--" || !word.starts_with('-') || word.size() == 1) {
                break;
            }
            if (word.starts_with("--")) {
                readLong(word.substr(2));
            } else {
                readGroup(word.substr(1));
            }
        }
        return std::move(options_);
    }

  private:
    void readLong(std::string_view text) {
        const std::size_t equals = text.find('=');
        const LongOption* option = longOption(text.substr(0, equals));
        if (option == nullptr) {
            return;
        }
        const std::string name =
            option->letter != '\0' ? std::string(1, option->letter) : std::string(option->name);
        if (!option->takesArgument) {
            if (equals == std::string_view::npos) {
                options_.push_back({name, std::nullopt});
            }
            return;
        }
        if (equals != std::string_view::npos) {
            options_.push_back({name, std::string(text.substr(equals + 1))});
        } else if (next_ < words_.size()) {
            options_.push_back({name, words_[next_++]});
        }
    }

    void readGroup(std::string_view letters) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const std::optional<Argument> argument = shortOption(letters[i]);
            if (!argument) {
                continue;
            }
            const std::string name(1, letters[i]);
            const std::string_view rest = letters.substr(i + 1);
            switch (*argument) {
                case Argument::None:
                    options_.push_back({name, std::nullopt});
                    continue;
                case Argument::Optional:
                    options_.push_back(
                        {name, rest.empty() ? std::nullopt : std::optional(std::string(rest))});
                    return;
                case Argument::Required:
                    if (!rest.empty()) {
                        options_.push_back({name, std::string(rest)});
                    } else if (next_ < words_.size()) {
                        options_.push_back({name, words_[next_++]});
                    }
                    return;
            }
        }
    }

    const std::vector<std::string>& words_;
    std::size_t next_ = 0;
    std::vector<EdgeOption> options_;
};

}  // namespace

std::vector<EdgeOption> readEdgeOptions(const std::vector<std::string>& words) {
    return OptionReader(words).readAll();
}

}  // namespace vextral
