/*
 * Reads options out of a list of words as getopt_long does, driven by two constant tables. readAll
 * takes a word at a time and hands it to readLong or readGroup, which look the option up and may
 * take the following word as its argument. They share the cursor next_, while first_ marks where
 * the current option word stands, so that add can record the span of words. takeEdgeKey relies on
 * those spans to cut out a -k.
 */
#include "edge/edge_option_reader.h"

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
    // A colon is refused first because the table holds it as a mark, not as a letter.
    const std::size_t at = letter == u':' ? std::u16string_view::npos : kShortOptions.find(letter);
    if (at == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::u16string_view after = kShortOptions.substr(at + 1);
    // Tested before the single colon, which "::" begins with too.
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
        // A shortened name counts only when one entry fits: "sup" finds supernode-list, "s" also
        // fits select-rtt and finds nothing.
        if (option.name.starts_with(name)) {
            shortened = &option;
            ++candidates;
        }
    }
    return candidates == 1 ? shortened : nullptr;
}

class OptionReader {
  public:
    // Keeps a reference, so the words must outlive the reader.
    explicit OptionReader(const std::vector<std::u16string>& words) : words_(words) {}

    std::vector<EdgeOption> readAll() {
        while (next_ < words_.size()) {
            first_ = next_;
            // next_ moves on before the word is read, so an argument in a word of its own is found
            // at next_.
            const std::u16string_view word = words_[next_++];
            if (word == u"--" || !word.starts_with(u'-') || word.size() == 1) {
                break;
            }
            if (word.starts_with(u"--")) {
                readLong(word.substr(2));
            } else {
                readGroup(word.substr(1));
            }
        }
        // Moves the list out, so a reader serves for one call.
        return std::move(options_);
    }

  private:
    void readLong(std::u16string_view text) {
        const std::size_t equals = text.find(u'=');
        const LongOption* option = longOption(text.substr(0, equals));
        if (option == nullptr) {
            return;
        }
        const std::u16string name =
            option->letter != 0 ? std::u16string(1, option->letter) : std::u16string(option->name);
        // A flag written with a value, such as "--verbose=1", is dropped whole.
        if (!option->takesArgument) {
            if (equals == std::u16string_view::npos) {
                add(name, std::nullopt);
            }
            return;
        }
        if (equals != std::u16string_view::npos) {
            add(name, std::u16string(text.substr(equals + 1)));
        } else if (next_ < words_.size()) {
            // The argument is fetched before add runs, so the span counts its word: "--euid 5"
            // starting at word 3 gives firstWord 3 and wordCount 2.
            add(name, words_[next_++]);
        }
    }

    // A letter without argument lets the loop go on; one that takes an argument ends the group,
    // since the rest belongs to it: "-rt5650" gives r, then t with 5650. Unknown letters are
    // skipped.
    void readGroup(std::u16string_view letters) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const std::optional<Argument> argument = shortOption(letters[i]);
            if (!argument) {
                continue;
            }
            const std::u16string name(1, letters[i]);
            const std::u16string_view rest = letters.substr(i + 1);
            switch (*argument) {
                case Argument::None:
                    add(name, std::nullopt);
                    continue;
                case Argument::Optional:
                    // The next word is not consulted: after a bare "-S", a word "2" is read on its
                    // own and ends the options.
                    add(name, rest.empty() ? std::nullopt : std::optional(std::u16string(rest)));
                    return;
                case Argument::Required:
                    if (!rest.empty()) {
                        add(name, std::u16string(rest));
                    } else if (next_ < words_.size()) {
                        add(name, words_[next_++]);
                    }
                    return;
            }
        }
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
