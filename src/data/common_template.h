#pragma once
// Per-store application settings, "<store>:<setting>" to text; every caller
// uses the store "Google". The values are the build's store settings
// (data/store_settings.h); the mail texts follow the language.
#include "data/config_data_template.h"

#include <string>

struct CommonTemplate {
    std::string key;
    std::string value;

    // The keys of the table, in table order.
    static constexpr const char* kKeys[] = {
        "Google:THIS_APP_ID",
        "Google:THIS_APP_STORE_URL",
        "Google:THIS_APP_STORE_URL_LONG",
        "Google:GOOGLE_ADS_ID",
        "Google:GOOGLE_ADS_ID_INTERSTITIAL",
        // recipient '|' subject ending in "V", for the version to be appended
        "Google:EMAIL_FEEDBACK",
        // '|' subject '|' body '|'; the body's one "%s" is to be replaced, as
        // text, by the THIS_APP_STORE_URL_LONG value
        "Google:EMAIL_SHARE",
    };

    static void InitData();
};
