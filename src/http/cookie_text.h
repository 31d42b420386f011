#pragma once

#include <string>
#include <string_view>

namespace vextral {

// Cookie texts are name=value items separated by "; ", the form of a Cookie header value.

// The cookies that the "Set-Cookie" lines of a header text set, each as "name=value; " (the
// attributes after the first ";" left out), in the order of the lines. Only lines whose name,
// the text before the first ": ", is exactly "Set-Cookie" count. The result keeps its final "; ".
std::string collectCookies(std::string_view headerText);

// Removes the "; " that ends a collected cookie text.
std::string withoutTrailingSeparator(std::string text);

// Merges the cookies sent (`oldCookies`) with the cookies the server set (`newCookies`): the new
// items first, then each old item whose name is not yet present; items whose value is "deleted"
// are dropped, and so are repeated identical items.
std::string mergeCookies(std::string_view oldCookies, std::string_view newCookies);

// The request-object client's cookie text with every "Cookie:" marker (any letter case) taken
// out, when it contains one.
std::string removeCookieMarkers(std::string_view cookies);

}  // namespace vextral
