/*
 * Fills the message table from the XML file chosen by language name and answers texts by key.
 */
#include "data/message_template.h"

#include "data/xml_table.h"

#include <memory>

const char* MessageTemplate::fileForLanguage(std::string_view languageName) {
    return languageName == "Chinese" ? kChineseFile : kFile;
}

void MessageTemplate::InitData() {
    using Table = ConfigDataTemplateXml<MessageTemplate>;
    // False means the rows already fit the language, so the file is not parsed again.
    if (!Table::beginFill()) return;
    XmlTable file;
    file.parse(fileForLanguage(Table::loadedLanguage()));
    for (const auto& [rowKey, attributes] : file.queryAttributes()) {
        auto row = std::make_unique<MessageTemplate>();
        row->Key = attributes.convertToString("Key");
        row->Text = attributes.convertToString("Text");
        // Copied first, because reading row->Key in the call that moves row would depend on
        // argument order.
        std::string key = row->Key;
        Table::insertRow(std::move(key), std::move(row));
    }
}

std::string MessageTemplate::text(std::string_view key) {
    const MessageTemplate* row = ConfigDataTemplateXml<MessageTemplate>::Tem(key);
    return row ? row->Text : std::string();
}
