/*
 * Gives every key in kKeys a row holding its text from the build's store settings, in the language
 * recorded by beginFill.
 */
#include "data/common_template.h"

#include "data/store_settings.h"
#include "engine/log.h"

#include <memory>

void CommonTemplate::InitData() {
    using Table = ConfigDataTemplate<CommonTemplate>;
    if (!Table::beginFill()) return;
    const StoreSettings& settings = StoreSettings::build();
    for (const char* key : kKeys) {
        const std::string* value = settings.find(key, Table::loadedLanguage());
        // A missing setting still gets a row with empty text, so Tem answers a row, not null.
        if (!value)
            ENG_WARN("CommonTemplate", "the store settings of this build have no %s; it is empty",
                     key);
        Table::insertRow(key, std::make_unique<CommonTemplate>(
                                  CommonTemplate{key, value ? *value : std::string()}));
    }
}
