// JsonDocument on text from outside: the document is read from the input up to its first two zero
// bytes; what follows drives changes and questions at paths. Nothing may crash, and the document's
// JSON text must read back to the same text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "text/json_document.h"

namespace vextral {
namespace {

constexpr std::string_view kOperationsMark{"\0\0", 2};
constexpr int kMostOperations = 24;

// A text the document stores as U+2400 (the backslash placeholder) reaches the JSON text as a
// bare backslash: the document's text then no longer reads back, by design.
bool mayHoldPlaceholder(std::string_view text) {
    return text.find("2400") != std::string_view::npos ||
           gbkToUtf16(text).find(u'\u2400') != std::u16string::npos;
}

class DocumentRun {
  public:
    explicit DocumentRun(std::string_view text) {
        note(text);
        document_.parse(text);
        askAround();
    }

    void operate(FuzzedDataProvider& input) {
        for (int i = 0; i < kMostOperations && input.remaining_bytes() > 0; ++i) {
            const std::string path = pathFrom(input);
            switch (input.ConsumeIntegralInRange(0, 11)) {
                case 0: {
                    const std::string value = input.ConsumeRandomLengthString(48);
                    noteStoredText(value);
                    if (document_.setText(path, value)) {
                        // A stored text comes back as it was passed in.
                        FUZZ_CHECK(document_.getText(path) == fuzz::asGbkText(value));
                        FUZZ_CHECK(document_.kindOf(path) == jsonKindString);
                    }
                    break;
                }
                case 1: {
                    const std::string value = input.ConsumeRandomLengthString(64);
                    note(value);
                    document_.setText(path, value, true);
                    break;
                }
                case 2: {
                    const std::string value = input.ConsumeRandomLengthString(64);
                    note(value);
                    document_.setValue(path, value);
                    break;
                }
                case 3: {
                    const bool isJson = input.ConsumeBool();
                    const bool atFront = input.ConsumeBool();
                    const std::string value = input.ConsumeRandomLengthString(48);
                    isJson ? note(value) : noteStoredText(value);
                    document_.addItem(value, path, isJson, atFront);
                    break;
                }
                case 4: {
                    const int index = input.ConsumeIntegralInRange(-2, 40);
                    const bool isJson = input.ConsumeBool();
                    const std::string value = input.ConsumeRandomLengthString(48);
                    isJson ? note(value) : noteStoredText(value);
                    document_.setItem(index, path, value, isJson);
                    break;
                }
                case 5:
                    document_.removeItem(input.ConsumeIntegralInRange(-2, 8), path);
                    break;
                case 6:
                    document_.remove(path);
                    break;
                case 7:
                    document_.setNumber(path, input.ConsumeFloatingPoint<double>());
                    break;
                case 8: {
                    const std::string text = input.ConsumeRandomLengthString(256);
                    note(text);
                    document_.parse(text);
                    break;
                }
                case 9:
                    document_.clear();
                    break;
                case 10:
                    // A huge index must neither grow the array without bound nor overflow.
                    document_.setItem(input.ConsumeIntegral<int>(), path, "x");
                    break;
                default:
                    ask(path, input.ConsumeIntegralInRange(-1, 6));
                    break;
            }
        }
        askAround();
    }

    // The JSON text reads back to the same text. Characters GBK cannot hold become "?" in the
    // first text, which may join member names that differed before: from then on it is stable.
    void checkRoundTrip() const {
        if (mayHoldPlaceholder_)
            return;
        const std::string first = document_.toText();
        JsonDocument again;
        again.parse(first);
        const std::string second = again.toText();
        if (first.find('?') == std::string::npos) {
            FUZZ_CHECK(second == first);
            return;
        }
        JsonDocument third;
        third.parse(second);
        FUZZ_CHECK(third.toText() == second);
    }

  private:
    void note(std::string_view text) { mayHoldPlaceholder_ |= mayHoldPlaceholder(text); }
    void noteStoredText(std::string_view text) {
        note(text);
        mayHoldPlaceholder_ |= text.find('\\') != std::string_view::npos;
    }

    // Paths built of steps, mostly names and indexes that may exist, sometimes raw fuzzed text.
    std::string pathFrom(FuzzedDataProvider& input) {
        if (input.ConsumeIntegralInRange(0, 7) == 0)
            return input.ConsumeRandomLengthString(24);
        static const char* const kNames[] = {"a",       "b",      "da", "ver", "url",
                                             "content", "server", "0",  "名"};
        std::string path = input.ConsumeBool() ? "da" : "";
        const int steps = input.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < steps; ++i) {
            if (input.ConsumeBool()) {
                path += "[" + std::to_string(input.ConsumeIntegralInRange(0, 5)) + "]";
            } else {
                if (!path.empty() || input.ConsumeBool())
                    path += ".";
                path += kNames[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
            }
        }
        return path;
    }

    void ask(const std::string& path, int index) const {
        document_.exists(path);
        const int kind = document_.kindOf(path);
        FUZZ_CHECK(kind >= jsonKindUnknown && kind <= jsonKindString);
        document_.getText(path);
        const std::string json = document_.getText(path, true);
        FUZZ_CHECK(json == document_.toTextAt(path));
        document_.getNumber(path);
        std::vector<std::string> names;
        FUZZ_CHECK(document_.memberNames(path, names) == static_cast<int>(names.size()));
        const int count = document_.itemCount(path);
        FUZZ_CHECK(count >= 0);
        if (count > 0)
            FUZZ_CHECK(kind == jsonKindArray);
        std::vector<std::string> leaves;
        FUZZ_CHECK(document_.leafValues(path, leaves, index % 2 == 0) ==
                   static_cast<int>(leaves.size()));
        document_.subDocument(path).toText();
        document_.itemDocument(index, path).toText();
        document_.itemText(index, path);
        document_.itemText(index, path, true);
    }

    // Questions at the root, its members and its items, as the launcher asks its replies.
    void askAround() const {
        ask("", 0);
        std::vector<std::string> names;
        document_.memberNames("", names);
        for (std::size_t i = 0; i < names.size() && i < 8; ++i)
            ask(names[i], 0);
        const int count = document_.itemCount();
        for (int i = 0; i < count && i < 8; ++i) {
            const std::string item = "[" + std::to_string(i) + "]";
            ask(item, i);
            ask(item + ".ver", 0);
        }
    }

    JsonDocument document_;
    bool mayHoldPlaceholder_ = false;
};

}  // namespace
}  // namespace vextral

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(vextral::kOperationsMark);
    vextral::DocumentRun run(input.substr(0, mark));
    run.checkRoundTrip();
    if (mark != std::string_view::npos) {
        const std::string_view operations = input.substr(mark + vextral::kOperationsMark.size());
        FuzzedDataProvider provider(reinterpret_cast<const std::uint8_t*>(operations.data()),
                                    operations.size());
        run.operate(provider);
        run.checkRoundTrip();
    }
    return 0;
}
