# The store settings (the values of the game's common table) are build
# configuration: a settings file read at configure time and compiled into
# kv_data. The sample file of the repository holds neutral values; a release
# build points KV_STORE_SETTINGS at its own file, kept outside the repository.
set(KV_STORE_SETTINGS "${PROJECT_SOURCE_DIR}/config/store.settings" CACHE FILEPATH
    "The store settings file compiled into the game")
if(NOT EXISTS "${KV_STORE_SETTINGS}")
    message(FATAL_ERROR "KV_STORE_SETTINGS names no file: ${KV_STORE_SETTINGS}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KV_STORE_SETTINGS}")

file(READ "${KV_STORE_SETTINGS}" kv_settings_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," kv_settings_bytes "${kv_settings_hex}")
set(kv_settings_source "${PROJECT_BINARY_DIR}/generated/store_settings_text.cpp")
file(CONFIGURE OUTPUT "${kv_settings_source}" @ONLY CONTENT [[
// Generated at configure time from @KV_STORE_SETTINGS@.
#include "data/store_settings.h"

namespace {
const unsigned char kText[] = {@kv_settings_bytes@ 0};
} // namespace

std::string_view StoreSettings::buildText() {
    return {reinterpret_cast<const char*>(kText), sizeof kText - 1};
}
]])
target_sources(kv_data PRIVATE "${kv_settings_source}")
