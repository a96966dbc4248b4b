#pragma once
// UTF-8 to UTF-16 and back, for texts that cross to the Java side. Java's own
// "modified UTF-8" differs from UTF-8 for characters outside the basic plane
// and for NUL, and a malformed byte sequence handed to the JVM as such is
// undefined behaviour, so the bridge converts itself: every malformed sequence
// (an invalid byte, a truncated or overlong sequence, an encoded surrogate, an
// unpaired surrogate in UTF-16) becomes U+FFFD. No state; any thread.
#include <string>
#include <string_view>

namespace KVUtils {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

} // namespace KVUtils
