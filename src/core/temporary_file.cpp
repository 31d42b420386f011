/*
 * Runs the remove callback through one std::call_once, shared by removeNow and the destructor; an
 * empty callback is skipped.
 */
#include "core/temporary_file.h"

#include <utility>

namespace vextral {

TemporaryFile::TemporaryFile(std::wstring path, Remove remove)
    : path_(std::move(path)), remove_(std::move(remove)) {}

TemporaryFile::~TemporaryFile() {
    removeNow();
}

void TemporaryFile::removeNow() {
    std::call_once(removed_, [this] {
        if (remove_) {
            remove_(path_);
        }
    });
}

}  // namespace vextral
