#include "text/json_merge.h"

#include <string>
#include <vector>

namespace vextral::json {
namespace {

struct Task {
    Json* target;
    Json* source;
    std::size_t next = 0;  // the source member or item to merge next
};

std::size_t memberCount(const Json& source) {
    return source.is_object() || source.is_array() ? source.size() : 0;
}

}  // namespace

bool mergeInto(Json& target, Json& source) {
    // Only the target on top of the stack changes while it is there, so the pointers held by the
    // tasks below it stay valid.
    std::vector<Task> tasks{{&target, &source}};
    while (!tasks.empty()) {
        Task& task = tasks.back();
        if (task.target->is_array()) {
            if (task.source->is_array()) {
                for (Json& item : task.source->get_ref<Json::array_t&>())
                    task.target->push_back(std::move(item));
            }
            tasks.pop_back();
            continue;
        }
        if (task.next >= memberCount(*task.source)) {
            tasks.pop_back();
            continue;
        }
        const std::size_t at = task.next++;
        std::string name;
        Json* value;
        if (task.source->is_object()) {
            auto& members = task.source->get_ref<Json::object_t&>();
            name = (members.begin() + static_cast<std::ptrdiff_t>(at))->first;
            value = &(members.begin() + static_cast<std::ptrdiff_t>(at))->second;
        } else {
            name = std::to_string(at);
            value = &(*task.source)[at];
        }
        auto existing = task.target->find(name);
        if (existing == task.target->end() || existing->is_null() || existing->is_string() ||
            existing->is_boolean()) {
            (*task.target)[name] = std::move(*value);
        } else if (existing->is_object() || existing->is_array()) {
            tasks.push_back({&*existing, value});  // `task` is not used after this
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace vextral::json
