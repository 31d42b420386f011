#pragma once

#include <windows.h>

#include <oleauto.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// One VARIANT, cleared when it goes.
class Variant {
  public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    Variant& operator=(Variant&&) = delete;
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant integer(LONG number);
    static Variant boolean(bool flag);
    static Variant text(std::string_view gbk);     // a BSTR of the GBK text
    static Variant bytes(std::string_view bytes);  // a SAFEARRAY of VT_UI1

    VARIANT* get() { return &value_; }
    // The value as GBK text or number; empty or 0 when it is of another kind.
    std::string asText() const;
    LONG asInteger() const;

  private:
    VARIANT value_;
};

// Calls a method or reads or writes a property of a dispatch object by its DISPID. `arguments`
// come in their natural order. A property write takes the value as its last argument.
HRESULT invokeDispatch(IDispatch* object, DISPID member, WORD flags,
                       std::vector<Variant>& arguments, Variant* result = nullptr);

}  // namespace vextral
