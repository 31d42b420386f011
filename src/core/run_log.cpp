#include "core/run_log.h"

#include <algorithm>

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
    cutLines_ += static_cast<std::uint64_t>(
        std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(cut), '\n'));
    cutBytes_ += cut;
    text_.erase(0, cut);
}

void RunLog::clear() {
    std::lock_guard lock(mutex_);
    text_.clear();
    ++version_;
    cutBytes_ = 0;
    cutLines_ = 0;
}

std::string RunLog::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

RunLogChange RunLog::changeSince(const RunLogMark& mark) const {
    std::lock_guard lock(mutex_);
    RunLogChange change;
    const std::uint64_t end = cutBytes_ + text_.size();
    change.mark = {version_, cutBytes_, cutLines_, end};
    // A cut since the mark that left nothing the reader holds sends it the whole log again; one
    // that left a part of it ended at a line start inside it.
    const bool cutAllReaderHolds = cutBytes_ != mark.cutBytes && mark.end <= cutBytes_;
    // A mark that ends before what the log still holds was not given by this log: the whole log.
    if (mark.version != version_ || mark.end > end || mark.cutBytes > cutBytes_ ||
        mark.cutLines > cutLines_ || cutAllReaderHolds || mark.end < cutBytes_) {
        change.replace = true;
        change.text = text_;
        return change;
    }
    change.cutBytes = static_cast<std::size_t>(cutBytes_ - mark.cutBytes);
    change.cutLines = static_cast<std::size_t>(cutLines_ - mark.cutLines);
    change.text = text_.substr(static_cast<std::size_t>(mark.end - cutBytes_));
    return change;
}

}  // namespace vextral
