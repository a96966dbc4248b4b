// The current dress task and the garments that fit each task.
#include "data/m_utils.h"
#include "data/task_template.h"
#include "platform/kv_utils_strings.h"
#include "platform/kv_utils_time.h"

#include <charconv>

namespace {

constexpr int kTaskCount = 3;

void drawTaskWhenNone() {
    if (MUtils::s_currentTask.empty())
        MUtils::s_currentTask = KVUtils::stringAddInt("", KVUtils::randomInt(kTaskCount) + 1, 3);
}

// After the first '|' (the whole text when there is none).
std::string afterBar(std::string_view half) {
    const size_t bar = half.find('|');
    return std::string(bar == std::string_view::npos ? half : half.substr(bar + 1));
}

} // namespace

int MUtils::getCurrentTask() {
    drawTaskWhenNone();
    int task = 0;
    const std::string& text = s_currentTask;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), task);
    return ec == std::errc() && end == text.data() + text.size() ? task : 0;
}

std::string MUtils::getCurrentTaskName() {
    drawTaskWhenNone();
    const TaskTemplate* row = ConfigDataTemplate<TaskTemplate>::Tem(s_currentTask);
    return row ? row->name : std::string();
}

void MUtils::getTaskDress(int task, std::string& firstItems, std::string& secondItems) {
    firstItems.clear();
    secondItems.clear();
    if (task < 1) return;
    const TaskTemplate* row =
        ConfigDataTemplate<TaskTemplate>::Tem(KVUtils::stringAddInt("", task, 3));
    if (!row) return;
    // The first group is always the long dresses and the second the skirt
    // outfits, whatever kind names the text carries.
    const std::string_view dresses = row->dresses;
    const size_t comma = dresses.find(',');
    firstItems = afterBar(dresses.substr(0, comma));
    if (comma != std::string_view::npos) secondItems = afterBar(dresses.substr(comma + 1));
}
