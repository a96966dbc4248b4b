#pragma once
// The device as the game asks about it, and two file helpers.
// Engine thread only.
#include <string>
#include <string_view>

namespace KVUtils {

// The device type starts with "iPhone" (the Java side's answer to query 33).
bool isSmallScreen();
// The device type is "iPhone5"; asked once per run.
bool isIPhone5();
// Always "EN": start-up chooses English from it.
std::string getSystemLanguage();

// A regular file for the name, through the engine's search paths.
bool fileExists(std::string_view path);
// Copies the whole file byte for byte (`from` through the search paths, `to`
// written atomically, a relative `to` inside the writable folder); false when
// `from` cannot be read or `to` cannot be written.
bool copyFile(std::string_view from, std::string_view to);

// Forgets the device answer kept by isIPhone5 (tests).
void resetDeviceAnswers();

} // namespace KVUtils
