/*
 * Compares the device type text for the iPhone questions and hands file tests and copies to the
 * engine's file layer.
 */
#include "platform/kv_utils_device.h"

#include "engine/file_utils.h"
#include "platform/kv_utils_bridge.h"

#include <optional>

namespace KVUtils {

namespace {
std::optional<bool> g_isIPhone5;
}

bool isSmallScreen() {
    return getDeviceType().starts_with("iPhone");
}

bool isIPhone5() {
    // The optional tells not asked yet from a false answer, so a device of another type is asked
    // about only once too.
    if (!g_isIPhone5) g_isIPhone5 = getDeviceType() == "iPhone5";
    return *g_isIPhone5;
}

std::string getSystemLanguage() {
    return "EN";
}

bool fileExists(std::string_view path) {
    return eng::FileUtils::instance().isFileExist(path);
}

bool copyFile(std::string_view from, std::string_view to) {
    eng::FileUtils& files = eng::FileUtils::instance();
    std::string bytes;
    if (!files.readFile(from, bytes)) return false;
    return files.writeFile(to, bytes);
}

void resetDeviceAnswers() {
    g_isIPhone5.reset();
}

} // namespace KVUtils
