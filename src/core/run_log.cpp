#include "core/run_log.h"

namespace vextral {

void RunLog::append(std::string_view text) {
    std::lock_guard lock(mutex_);
    text_.append(text);
    if (text_.size() > capacity_) {
        cutFront();
    }
}

void RunLog::cutFront() {
    const std::size_t keep = capacity_ - capacity_ / 4;
    std::size_t cut = text_.size() - keep;
    // The first line start at or after the cut; a last line longer than what is kept goes whole.
    const std::size_t lineEnd = text_.find('\n', cut == 0 ? 0 : cut - 1);
    cut = lineEnd == std::string::npos ? text_.size() : lineEnd + 1;
    text_.erase(0, cut);
    ++version_;
}

void RunLog::clear() {
    std::lock_guard lock(mutex_);
    text_.clear();
    ++version_;
}

std::string RunLog::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

RunLogChange RunLog::changeSince(const RunLogMark& mark) const {
    std::lock_guard lock(mutex_);
    RunLogChange change;
    change.mark = {version_, text_.size()};
    if (mark.version != version_ || mark.length > text_.size()) {
        change.replace = true;
        change.text = text_;
    } else {
        change.text = text_.substr(mark.length);
    }
    return change;
}

}  // namespace vextral
