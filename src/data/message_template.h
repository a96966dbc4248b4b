#pragma once
// The message texts of the current language, read by key ("tips:love",
// "task:ladies") from the message file of that language.
//
// The rows come from "configXml/MessageTemplate_Chinese.xml" when the language
// name is "Chinese", else from "configXml/MessageTemplate.xml", found through
// the asset search paths, so a language folder's copy hides the base file. A
// missing or broken file leaves the table empty: every look-up answers null.
#include "data/config_data_template.h"

#include <string>
#include <string_view>

struct MessageTemplate {
    std::string Key;
    std::string Text;

    static constexpr const char* kFile = "configXml/MessageTemplate.xml";
    static constexpr const char* kChineseFile = "configXml/MessageTemplate_Chinese.xml";

    // The file the rows of a language name come from.
    static const char* fileForLanguage(std::string_view languageName);
    // Fills the table when the language name changed since the last fill.
    static void InitData();
    // The text of the key, or empty text when there is no such row.
    static std::string text(std::string_view key);
};
