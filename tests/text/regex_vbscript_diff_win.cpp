// Runs the table of searches through RegexObject and through the system's "VBScript.RegExp" COM
// object, driven through IDispatch, and compares match counts, texts, groups, starts and
// replacements. Under Wine the COM object is Wine's own: the rows where Wine is known to deviate
// from Windows are checked against their expected values instead, and the test proves that the
// deviation is still there.
#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "http/com_initialization_win.h"
#include "regex_cases.h"
#include "text/gbk.h"

namespace vextral {
namespace {

using testing::RegexCase;
using testing::WineNote;

class Variant {
  public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() { return &v_; }
    const VARIANT& operator*() const { return v_; }

    static void text(VARIANT& v, std::u16string_view s) {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()),
                                      static_cast<UINT>(s.size()));
    }

  private:
    VARIANT v_;
};

struct ReleaseDispatch {
    void operator()(IDispatch* p) const { p->Release(); }
};
using DispatchPtr = std::unique_ptr<IDispatch, ReleaseDispatch>;

// Late-bound calls by member name.
class Dispatch {
  public:
    explicit Dispatch(IDispatch* p) : p_(p) {}
    explicit operator bool() const { return p_ != nullptr; }

    HRESULT invoke(const wchar_t* name, WORD flags, VARIANT* args, UINT argCount, VARIANT* result) {
        DISPID id;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = p_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return hr;
        DISPPARAMS params = {args, nullptr, argCount, 0};
        DISPID putId = DISPID_PROPERTYPUT;
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        EXCEPINFO exception = {};
        hr = p_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception,
                        nullptr);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        return hr;
    }

    bool put(const wchar_t* name, bool value) {
        VARIANT arg;
        arg.vt = VT_BOOL;
        arg.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return SUCCEEDED(invoke(name, DISPATCH_PROPERTYPUT, &arg, 1, nullptr));
    }
    bool put(const wchar_t* name, std::u16string_view value) {
        Variant arg;
        Variant::text(*arg.get(), value);
        return SUCCEEDED(invoke(name, DISPATCH_PROPERTYPUT, arg.get(), 1, nullptr));
    }
    // A property or a method with up to two arguments (given in order).
    HRESULT call(const wchar_t* name, Variant& result, VARIANT* first = nullptr,
                 VARIANT* second = nullptr) {
        VARIANT args[2];
        UINT count = 0;
        if (second)
            args[count++] = *second;  // IDispatch takes the arguments last to first
        if (first)
            args[count++] = *first;
        return invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, count ? args : nullptr, count,
                      result.get());
    }
    std::optional<long> number(const wchar_t* name) {
        Variant result;
        if (FAILED(call(name, result)) ||
            FAILED(VariantChangeType(result.get(), result.get(), 0, VT_I4)))
            return std::nullopt;
        return (*result).lVal;
    }
    DispatchPtr object(const wchar_t* name, VARIANT* first = nullptr) {
        Variant result;
        if (FAILED(call(name, result, first)) || (*result).vt != VT_DISPATCH || !(*result).pdispVal)
            return nullptr;
        (*result).pdispVal->AddRef();
        return DispatchPtr((*result).pdispVal);
    }

  private:
    IDispatch* p_;
};

std::string textOf(const VARIANT& v) {
    if (v.vt != VT_BSTR || !v.bstrVal)
        return std::string();
    return utf16ToGbk(
        std::u16string_view(reinterpret_cast<const char16_t*>(v.bstrVal), SysStringLen(v.bstrVal)));
}

struct WineResult {
    std::string matches;  // in the form of describeMatches()
    std::string replaced;
};

// One row through "VBScript.RegExp", on the calling thread.
WineResult runOnWine(const RegexCase& c) {
    ComInitialization apartment;
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"VBScript.RegExp", &clsid)))
        return {"no engine", ""};
    IDispatch* raw = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&raw))))
        return {"no engine", ""};
    DispatchPtr engineOwner(raw);
    Dispatch engine(raw);
    const std::u16string subject = gbkToUtf16(c.subject);
    if (!engine.put(L"Pattern", gbkToUtf16(c.pattern)) ||
        !engine.put(L"IgnoreCase", !c.caseSensitive) || !engine.put(L"Global", c.global) ||
        !engine.put(L"Multiline", c.multiLine))
        return {"properties refused", ""};

    Variant subjectArg;
    Variant::text(*subjectArg.get(), subject);
    DispatchPtr matchesOwner = engine.object(L"Execute", subjectArg.get());
    if (!matchesOwner)
        return {"invalid", ""};
    Dispatch matches(matchesOwner.get());
    std::ostringstream out;
    long count = matches.number(L"Count").value_or(-1);
    out << count;
    for (long i = 0; i < count; ++i) {
        Variant index;
        index.get()->vt = VT_I4;
        index.get()->lVal = i;
        DispatchPtr matchOwner = matches.object(L"Item", index.get());
        if (!matchOwner)
            return {"no match item", ""};
        Dispatch match(matchOwner.get());
        Variant value;
        match.call(L"Value", value);
        long first = match.number(L"FirstIndex").value_or(-1);
        out << '[' << textOf(*value);
        DispatchPtr groupsOwner = match.object(L"SubMatches");
        long groups = groupsOwner ? Dispatch(groupsOwner.get()).number(L"Count").value_or(0) : 0;
        for (long g = 0; g < groups; ++g) {
            Variant groupIndex;
            groupIndex.get()->vt = VT_I4;
            groupIndex.get()->lVal = g;
            Variant group;
            Dispatch(groupsOwner.get()).call(L"Item", group, groupIndex.get());
            out << '|' << textOf(*group);
        }
        long start = first < 0 || static_cast<size_t>(first) > subject.size()
                         ? -1
                         : static_cast<long>(utf16ToGbk(subject.substr(0, first)).size());
        out << '@' << start << ']';
    }

    Variant replacementArg;
    Variant::text(*replacementArg.get(), gbkToUtf16(c.replacement));
    Variant subjectAgain;
    Variant::text(*subjectAgain.get(), subject);
    Variant replaced;
    engine.call(L"Replace", replaced, subjectAgain.get(), replacementArg.get());
    return {out.str(), textOf(*replaced)};
}

// Runs a row on a thread of its own and gives up after `limit`: a call that never returns leaves
// its thread behind rather than stopping the test.
std::optional<WineResult> runOnWineWithin(const RegexCase& c, std::chrono::seconds limit) {
    auto task = std::make_shared<std::packaged_task<WineResult()>>([c] { return runOnWine(c); });
    std::future<WineResult> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

struct OurResult {
    std::string matches;
    std::string replaced;
};

OurResult runOurs(const RegexCase& c) {
    RegexObject regex;
    bool ok = regex.search(c.pattern, c.subject, c.caseSensitive, c.multiLine, c.global);
    return {testing::describeMatches(regex, ok), regex.replaceAll(c.replacement)};
}

TEST(RegexVbscriptDiff, AgreesWithTheSystemEngine) {
    for (const RegexCase& c : testing::regexCases()) {
        SCOPED_TRACE(c.name);
        OurResult ours = runOurs(c);
        if (c.wine == WineNote::Hangs) {
            // Not sent to Wine; the expected values decide.
            ASSERT_TRUE(c.expectedMatches.has_value());
            EXPECT_EQ(ours.matches, *c.expectedMatches);
            if (c.expectedReplaced) {
                EXPECT_EQ(ours.replaced, *c.expectedReplaced);
            }
            continue;
        }
        std::optional<WineResult> wine = runOnWineWithin(c, std::chrono::seconds(20));
        ASSERT_TRUE(wine.has_value()) << "the system engine did not return";
        ASSERT_NE(wine->matches, "no engine");
        if (c.wine == WineNote::Differs) {
            ASSERT_TRUE(c.expectedMatches.has_value());
            EXPECT_EQ(ours.matches, *c.expectedMatches);
            EXPECT_NE(wine->matches, *c.expectedMatches)
                << "Wine no longer differs: " << c.wineNote;
            continue;
        }
        EXPECT_EQ(ours.matches, wine->matches);
        if (ours.matches != "invalid") {
            EXPECT_EQ(ours.replaced, wine->replaced);
        }
    }
}

// Wine's Execute loops for ever in global mode on a pattern that can match empty. Run on demand
// (--gtest_also_run_disabled_tests) to see whether a newer Wine still does; each hanging row
// leaves a busy thread behind until the program ends.
TEST(RegexVbscriptDiff, DISABLED_RowsMarkedHangingStillHangOnWine) {
    for (const RegexCase& c : testing::regexCases()) {
        if (c.wine != WineNote::Hangs)
            continue;
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(runOnWineWithin(c, std::chrono::seconds(5)).has_value());
    }
}

// Random patterns over a small alphabet, with random options. Global mode hangs Wine on empty
// matches, so only patterns that cannot match empty run in it. "." is left out for Wine's CR
// deviation.
struct PatternMaker {
    std::mt19937 rng{20261216};
    int groups = 0;
    bool backReferences = false;
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    std::string quantifier() {
        const char* q[] = {"", "", "", "*", "+", "?", "{1,2}", "{2}", "{0,1}", "{1,}"};
        std::string s = q[pick(10)];
        if (!s.empty() && pick(2))
            s += "?";
        return s;
    }
    std::string atom(int depth) {
        switch (pick(depth > 2 ? 4 : 9)) {
            case 0:
                return "a" + quantifier();
            case 1:
                return "B" + quantifier();
            case 2:
                return "[ab]" + quantifier();
            case 3:
                return "[^\\n]" + quantifier();
            case 4:
                ++groups;
                return "(" + alternatives(depth + 1) + ")" + quantifier();
            case 5:
                return "(?:" + alternatives(depth + 1) + ")" + quantifier();
            case 6:
                return backReferences && groups > 0 ? "\\" + std::to_string(1 + pick(groups)) : "b";
            case 7: {
                const char* assertions[] = {"^", "$", "\\b", "\\B"};
                return assertions[pick(4)];
            }
            default:
                return (pick(2) ? "(?=" : "(?!") + sequenceWithoutGroups() + ")";
        }
    }
    std::string sequenceWithoutGroups() {
        const char* atoms[] = {"a", "[ab]", "\\w", "B+", "\\s"};
        return std::string(atoms[pick(5)]) + atoms[pick(5)];
    }
    std::string sequence(int depth) {
        std::string s;
        for (int n = 1 + pick(3); n > 0; --n)
            s += atom(depth);
        return s;
    }
    std::string alternatives(int depth) {
        std::string s = sequence(depth);
        if (pick(3) == 0)
            s += "|" + sequence(depth);
        return s;
    }
};

int countRandomDifferences(bool backReferences, int patterns) {
    PatternMaker maker;
    maker.backReferences = backReferences;
    int differences = 0;
    for (int i = 0; i < patterns && differences < 20; ++i) {
        maker.groups = 0;
        RegexCase c;
        c.pattern = maker.alternatives(0);
        for (int n = maker.pick(9); n > 0; --n)
            c.subject += "abcA\n\r "[maker.pick(7)];
        c.caseSensitive = maker.pick(2) == 0;
        c.multiLine = maker.pick(2) == 0;
        // Global mode only for patterns that cannot match empty.
        c.global = maker.pick(2) == 0;
        if (c.global)
            c.pattern = "[ab](?:" + c.pattern + ")";
        c.replacement = "<$&>";
        std::optional<WineResult> wine = runOnWineWithin(c, std::chrono::seconds(10));
        if (!wine)
            continue;
        OurResult ours = runOurs(c);
        if (ours.matches != wine->matches || ours.replaced != wine->replaced) {
            ++differences;
            auto visible = [](std::string text) {
                for (char& ch : text)
                    ch = ch == '\n' ? '~' : ch == '\r' ? '%' : ch;
                return text;
            };
            ADD_FAILURE() << c.pattern << " on \"" << visible(c.subject) << "\": ours "
                          << visible(ours.matches) << " Wine " << visible(wine->matches);
        }
    }
    return differences;
}

TEST(RegexVbscriptDiff, RandomPatternsAgreeWithTheSystemEngine) {
    EXPECT_EQ(countRandomDifferences(false, 1000), 0);
}

// With back-references Wine departs from ECMAScript in a few corners (a reference to a group
// inside that group, captures of an abandoned iteration); run on demand to list them.
TEST(RegexVbscriptDiff, DISABLED_RandomPatternsWithBackReferences) {
    EXPECT_EQ(countRandomDifferences(true, 1500), 0);
}

}  // namespace
}  // namespace vextral
