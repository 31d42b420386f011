#include "http/body_limit.h"

namespace vextral {

bool fitsBodyLimit(std::size_t held, std::size_t more) {
    return held <= kResponseBodyLimit && more <= kResponseBodyLimit - held;
}

}  // namespace vextral
