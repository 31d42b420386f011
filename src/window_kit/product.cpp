/*
 * Joins the address parts unchanged; no slash is added before path.
 */
#include "window_kit/product.h"

namespace vextral {

std::string pageAddress(std::string_view path) {
    return std::string("https://") + VEXTRAL_WEB_HOST + std::string(path);
}

}  // namespace vextral
