#pragma once
// File-name suffixes for the pressed and disabled looks of framework sprites:
// "btn/ok.png" with the suffix "_" and the text "002" becomes "btn/ok_002.png".
// Only the file name after the last "/" is touched; a name without an
// extension cannot carry a suffix and comes back unchanged.
#include <string>
#include <string_view>

namespace KVUtils {

// Removes an earlier occurrence of the suffix (as removeFileSuffix), then puts
// suffix + text before the extension.
std::string addFileSuffix(std::string_view name, std::string_view suffix, std::string_view text);
// When the suffix's last occurrence lies in the file name before its extension,
// removes everything from it up to the extension.
std::string removeFileSuffix(std::string_view name, std::string_view suffix);

} // namespace KVUtils
