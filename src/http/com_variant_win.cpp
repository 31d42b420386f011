/*
 * Carries C++ values into and out of COM calls as VARIANTs. The factories fill a Variant, which
 * owns its string or array until its destructor clears it. invokeDispatch lends the arguments to
 * the called object and lets it write the result into another Variant, which asText and asInteger
 * read.
 */
#include "http/com_variant_win.h"

#include <algorithm>

#include "text/wide_text_win.h"

namespace vextral {

Variant Variant::integer(LONG number) {
    Variant v;
    v.value_.vt = VT_I4;
    v.value_.lVal = number;
    return v;
}

Variant Variant::boolean(bool flag) {
    Variant v;
    v.value_.vt = VT_BOOL;
    v.value_.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::text(std::string_view gbk) {
    Variant v;
    const std::wstring wide = toWide(gbk);
    v.value_.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    // The type is set only once the string exists; when the allocation fails, the variant stays
    // empty.
    if (v.value_.bstrVal != nullptr)
        v.value_.vt = VT_BSTR;
    return v;
}

Variant Variant::bytes(std::string_view bytes) {
    Variant v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (array == nullptr)
        return v;
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
        SafeArrayUnaccessData(array);
    }
    // From here the variant owns the array, and clearing the variant destroys it.
    v.value_.vt = VT_ARRAY | VT_UI1;
    v.value_.parray = array;
    return v;
}

std::string Variant::asText() const {
    if (value_.vt != VT_BSTR || value_.bstrVal == nullptr)
        return {};
    return fromWide(std::wstring_view(value_.bstrVal, SysStringLen(value_.bstrVal)));
}

LONG Variant::asInteger() const {
    VARIANT converted;
    VariantInit(&converted);
    LONG number = 0;
    // Converts into a second VARIANT, so the held value keeps its kind: a BSTR "200" gives 200 and
    // stays a BSTR. What cannot be converted gives 0.
    if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&value_), 0, VT_I4)))
        number = converted.lVal;
    VariantClear(&converted);
    return number;
}

HRESULT invokeDispatch(IDispatch* object, DISPID member, WORD flags,
                       std::vector<Variant>& arguments, Variant* result) {
    // IDispatch takes its arguments last first.
    std::vector<VARIANT> reversed;
    // These are shallow copies: the strings and arrays still belong to `arguments`, so the copies
    // must not be cleared here, or they would be freed twice.
    reversed.reserve(arguments.size());
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        reversed.push_back(*it->get());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{};
    parameters.rgvarg = reversed.empty() ? nullptr : reversed.data();
    parameters.cArgs = static_cast<UINT>(reversed.size());
    // A property write has to name its value DISPID_PROPERTYPUT. Named arguments stand first in
    // rgvarg, which after the reversal is where the last argument, the value, is.
    if (flags & DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &putId;
        parameters.cNamedArgs = 1;
    }
    return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                          result != nullptr ? result->get() : nullptr, nullptr, nullptr);
}

}  // namespace vextral
