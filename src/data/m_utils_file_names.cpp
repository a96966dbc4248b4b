// Numbered file names: a new number written over the old one before the extension.
#include "data/m_utils.h"
#include "platform/kv_utils_strings.h"

std::string MUtils::newFilePath(std::string_view path, std::string_view number,
                                std::string_view extension) {
    const size_t cut = number.size() + extension.size();
    std::string result(path.substr(0, path.size() > cut ? path.size() - cut : 0));
    result.append(number);
    result.append(extension);
    return result;
}

std::string MUtils::newImageFilePath(std::string_view path, std::string_view number) {
    return newFilePath(path, number, KVUtils::endWith(path, ".jpg") ? ".jpg" : ".png");
}
