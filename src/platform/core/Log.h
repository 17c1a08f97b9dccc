#pragma once
#include <string>

namespace platform {

enum class LogLevel { DEBUG, INFO, WARN, ERROR };

// One logger for the whole program: standard error and, once a save folder is known, a log file
// beside the saves. Quiet by default (INFO and above). Any thread may log, also while the program
// ends.
namespace log {
void setLevel(LogLevel level);
void setFile(const std::string& path);  // empty closes the file
void write(LogLevel level, const std::string& message);
inline void debug(const std::string& m) { write(LogLevel::DEBUG, m); }
inline void info(const std::string& m) { write(LogLevel::INFO, m); }
inline void warn(const std::string& m) { write(LogLevel::WARN, m); }
inline void error(const std::string& m) { write(LogLevel::ERROR, m); }
// Logs a message only the first time this exact text is seen (missing textures, sounds, keys).
void warnOnce(const std::string& m);
// Tests capture what was logged.
void setCapture(bool on);
std::string captured();
void clearCaptured();
// Back to the start state: default level, no capture, warnOnce forgets what it saw.
void resetForTests();
}  // namespace log

}  // namespace platform
