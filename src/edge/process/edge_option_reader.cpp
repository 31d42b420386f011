#include "edge/process/edge_option_reader.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace vextral {
namespace {

// The Windows edge's short options: a letter followed by ":" takes an argument, by "::" an
// argument that only an attached one gives.
constexpr std::u16string_view kShortOptions =
    u"k:a:c:Eu:g:m:M:s:d:l:p:fvhrt:i:I:J:P:S::DL:z::A::Hn:R:e:x:";

enum class Argument { None, Required, Optional };

std::optional<Argument> shortOption(char16_t letter) {
    const std::size_t at = letter == u':' ? std::u16string_view::npos : kShortOptions.find(letter);
    if (at == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::u16string_view after = kShortOptions.substr(at + 1);
    if (after.starts_with(u"::")) {
        return Argument::Optional;
    }
    return after.starts_with(u':') ? Argument::Required : Argument::None;
}

struct LongOption {
    std::u16string_view name;
    bool takesArgument;
    char16_t letter;  // 0: the option has no letter
};

constexpr std::array<LongOption, 9> kLongOptions = {{
    {u"community", true, u'c'},
    {u"supernode-list", true, u'l'},
    {u"tap-device", true, u'd'},
    {u"euid", true, u'u'},
    {u"egid", true, u'g'},
    {u"verbose", false, u'v'},
    {u"help", false, 0},
    {u"select-rtt", false, 0},
    {u"management-password", true, 0},
}};

// The long option the name stands for: its full name, or the start of exactly one.
const LongOption* longOption(std::u16string_view name) {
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

// The words getopt leaves to the program and never reads as options: one that does not begin
// with "-", and "-" alone.
bool isOperand(std::u16string_view word) {
    return !word.starts_with(u'-') || word.size() == 1;
}

// Reads as the edge's loop does: one option after another until getopt_long has no more, or
// answers '?' (an unknown option, or one whose argument is wrong), which ends the loop.
class OptionReader {
  public:
    explicit OptionReader(const std::vector<std::u16string>& words) : words_(words) {}

    std::vector<EdgeOption> readAll() {
        while (next_ < words_.size()) {
            first_ = next_;
            const std::u16string_view word = words_[next_++];
            if (word == u"--") {
                break;
            }
            if (isOperand(word)) {
                continue;  // getopt permutes: it passes over the word and reads on
            }
            const bool readsOn =
                word.starts_with(u"--") ? readLong(word.substr(2)) : readGroup(word.substr(1));
            if (!readsOn) {
                break;
            }
        }
        return std::move(options_);
    }

  private:
    // False where getopt_long answers '?': a name that is unknown or the start of more than one
    // option, a value given to an option that takes none, or a value missing at the end.
    bool readLong(std::u16string_view text) {
        const std::size_t equals = text.find(u'=');
        const bool valueAttached = equals != std::u16string_view::npos;
        const LongOption* option = longOption(text.substr(0, equals));
        if (option == nullptr || (!option->takesArgument && valueAttached)) {
            return false;
        }
        const std::u16string name =
            option->letter != 0 ? std::u16string(1, option->letter) : std::u16string(option->name);
        if (!option->takesArgument) {
            add(name, std::nullopt);
            return true;
        }
        if (valueAttached) {
            add(name, std::u16string(text.substr(equals + 1)));
            return true;
        }
        return addWithNextWord(name);
    }

    // False where getopt_long answers '?': an unknown letter, or a value missing at the end.
    bool readGroup(std::u16string_view letters) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const std::optional<Argument> argument = shortOption(letters[i]);
            if (!argument) {
                return false;
            }
            const std::u16string name(1, letters[i]);
            const std::u16string_view rest = letters.substr(i + 1);
            switch (*argument) {
                case Argument::None:
                    add(name, std::nullopt);
                    continue;
                case Argument::Optional:
                    add(name, rest.empty() ? std::nullopt : std::optional(std::u16string(rest)));
                    return true;
                case Argument::Required:
                    if (rest.empty()) {
                        return addWithNextWord(name);
                    }
                    add(name, std::u16string(rest));
                    return true;
            }
        }
        return true;
    }

    // The option with the next word as its value, whatever that word holds; false when there is
    // none.
    bool addWithNextWord(const std::u16string& name) {
        if (next_ == words_.size()) {
            return false;
        }
        ++next_;
        add(name, words_[next_ - 1]);
        return true;
    }

    // An option read from the words since first_ up to next_.
    void add(const std::u16string& name, std::optional<std::u16string> argument) {
        options_.push_back({name, std::move(argument), first_, next_ - first_});
    }

    const std::vector<std::u16string>& words_;
    std::size_t next_ = 0;
    std::size_t first_ = 0;
    std::vector<EdgeOption> options_;
};

}  // namespace

std::vector<EdgeOption> readEdgeOptions(const std::vector<std::u16string>& words) {
    return OptionReader(words).readAll();
}

}  // namespace vextral
