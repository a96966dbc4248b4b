#pragma once
// The store's flushes noted in a file, for the harness that kills the game at
// random moments and checks what a restart shows. Each flush that writes gives
// two records, each one line written at once (a kill leaves whole lines, at
// most the last one missing):
//
//   writing galaStars=12<TAB>Fastener=1      the changes about to be written
//   durable                                  ... now they survive any kill
//   failed                                   ... or they were not written
//
// Values are as the store gives them as text, with "\" , tab and newline
// written as \\ , \t and \n; a removed key is written "KEY" without "=".
#include <string>

namespace host {

// Opens (appends to) the file and observes every store from now on.
bool startFlushLog(const std::string& path, std::string& error);
// Stops observing and closes the file.
void stopFlushLog();

} // namespace host
