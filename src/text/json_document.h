#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// What `JsonDocument::parse` reports about text that is not JSON; all zero or empty after a
// successful parse. The fields carry the JSON parser's own error code and message.
struct JsonParseError {
    int number = 0;
    std::string source;
    std::string description;
    std::string helpFile;
    int helpContext = 0;
    std::string text;  // the source line that holds the error
    int line = 0;      // 1-based
    int column = 0;    // 1-based, in characters, the offending one included
};

// Kind codes returned by `JsonDocument::kindOf`.
enum JsonKind : int {
    jsonKindUnknown = -1,  // another kind of value, or the path cannot be followed
    jsonKindNull = 0,      // null, or the last step of the path names no member
    jsonKindBoolean = 1,
    jsonKindNumber = 2,
    jsonKindObject = 4,
    jsonKindArray = 5,
    jsonKindString = 6,
};

// One JSON value (the root, named "da") and questions and changes by path.
//
// Paths are chains of ".name" and "[index]" steps, written relative to the root: "" is the root,
// "[0].ver" an item's member, "name" a member of the root; "da..." is read from the root as
// written when it names a non-null value. Items count from 0. Texts crossing the interface are
// GBK. A text stored as a string keeps its backslashes as U+2400 in the document, and every
// text returned (but `leafValues`) turns U+2400 back into a backslash: a stored text comes back
// as it was passed in, and reaches the JSON text unescaped. Numbers are doubles and read as
// JavaScript writes them. Nothing throws: failures show as false, empty text or 0.
//
// The document is native (no script engine, no COM). It belongs to the thread that uses it. A
// moved-from document may only be assigned to or destroyed.
class JsonDocument {
  public:
    JsonDocument();  // root: an empty object
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Replaces the document by the value read from `jsonText` (data only, never run). True when
    // the new root is not null; on failure the root is null.
    bool parse(std::string_view jsonText, JsonParseError* error = nullptr);
    // The root becomes an empty object.
    bool clear();
    std::string toText() const;
    // Stores `valueText` as a string or, with `valueIsJson`, the value it reads as (empty text:
    // an empty object), merging it into an object already at `path`. The last member of the path
    // is created when missing; a missing earlier step fails.
    bool setText(std::string_view path, std::string_view valueText, bool valueIsJson = false);
    bool setValue(std::string_view path, std::string_view jsonText);
    bool exists(std::string_view path = {}) const;
    int kindOf(std::string_view path = {}) const;
    std::string getText(std::string_view path = {}, bool asJson = false) const;
    int memberNames(std::string_view path, std::vector<std::string>& names) const;
    int itemCount(std::string_view path = {}) const;
    JsonDocument subDocument(std::string_view path = {}) const;
    // Appends (or with `atFront` inserts first) an item to the array at `path`, which replaces
    // any other value there.
    bool addItem(std::string_view valueText, std::string_view path = {}, bool valueIsJson = false,
                 bool atFront = false);
    JsonDocument itemDocument(int index, std::string_view path = {}) const;
    std::string itemText(int index, std::string_view path = {}, bool asJson = false) const;
    // Sets an item of the array at `path`; an index past the end grows the array with nulls.
    bool setItem(int index, std::string_view path, std::string_view valueText,
                 bool valueIsJson = false);
    bool removeItem(int index, std::string_view path = {});
    bool remove(std::string_view path);
    bool setNumber(std::string_view path, double number);
    double getNumber(std::string_view path = {}) const;
    std::string toTextAt(std::string_view path = {}) const;
    // The texts of the strings, numbers and booleans among the members or items at `path` (with
    // `recursive` also those of nested objects and arrays), joined with the separator
    // "[2020年7月20日20时0分0秒]" and split again at it. U+2400 stays as it is.
    int leafValues(std::string_view path, std::vector<std::string>& values,
                   bool recursive = false) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vextral
