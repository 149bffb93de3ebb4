#pragma once
// The device's log: five kinds of entry, echoed through spdlog, and a stream that
// game code (the dev console, the error logger) can subscribe to.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace plat {

enum class LogKind : uint8_t { Log, Warning, Error, Assertion, Exception };

std::string_view logKindName(LogKind kind);

struct LogEntry {
    std::string message;
    std::string stack;  // the component and operation that logged it
    LogKind kind = LogKind::Log;
};

class Log {
  public:
    using Listener =
        std::function<void(const std::string& message, const std::string& stack, LogKind kind)>;

    explicit Log(std::string deviceName);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(LogKind kind, std::string message, std::string stack);

    // Listeners are called in subscription order for every entry; a throwing listener is
    // reported to the echo only (never back into the stream, which would recurse).
    int subscribe(Listener listener);
    void unsubscribe(int token);

    // Echo threshold for the console (entries below it are still streamed and kept).
    void setEchoLevel(LogKind minimum) { echoMinimum_ = minimum; }
    void setEcho(bool on) { echo_ = on; }

    // The most recent entries, for tests and the runner: at most kRecentLimit (when full, the
    // older half goes).
    static constexpr size_t kRecentLimit = 4096;
    const std::vector<LogEntry>& recent() const { return recent_; }
    bool contains(std::string_view text) const;
    size_t count(LogKind kind) const;
    void clearRecent() { recent_.clear(); }
    // Every entry of the kind written since the log was made, also those the bounded recent
    // list has let go and those cleared from it.
    size_t total(LogKind kind) const { return totals_[static_cast<size_t>(kind)]; }

  private:
    std::shared_ptr<spdlog::logger> echoLogger_;
    std::vector<std::pair<int, Listener>> listeners_;
    std::vector<LogEntry> recent_;
    std::array<size_t, 5> totals_{};
    int nextToken_ = 1;
    int depth_ = 0;
    bool echo_ = true;
    LogKind echoMinimum_ = LogKind::Log;
};

// Write to the current device's log; the stack text is the running component and operation.
void logInfo(std::string message);
void logWarning(std::string message);
void logError(std::string message);
void logAssertion(std::string message);
void logException(std::string message);

}  // namespace plat
