/*
 * Takes log entries for a device, echoes them to stderr and passes them on to subscribers. Every
 * entry goes through Log::write, which echoes it if the threshold allows, counts it, keeps it in
 * the bounded recent list and then calls the listeners. The free functions at the end look up the
 * current device and add its context text as the stack, so they need a current device.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/device.h"

namespace plat {

namespace {
std::shared_ptr<spdlog::sinks::sink> sharedSink() {
    // One thread-safe sink for every device's echo; it carries no game state.
    static auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    return sink;
}
}  // namespace

std::string_view logKindName(LogKind kind) {
    switch (kind) {
        case LogKind::Log:
            return "log";
        case LogKind::Warning:
            return "warning";
        case LogKind::Error:
            return "error";
        case LogKind::Assertion:
            return "assertion";
        case LogKind::Exception:
            return "exception";
    }
    return "log";
}

Log::Log(std::string deviceName)
    : echoLogger_(std::make_shared<spdlog::logger>(std::move(deviceName), sharedSink())) {
    echoLogger_->set_pattern("[%n] %^%l%$ %v");
    echoLogger_->set_level(spdlog::level::trace);
}

Log::~Log() = default;

void Log::write(LogKind kind, std::string message, std::string stack) {
    // The comparison relies on the order in which LogKind lists its values: a minimum of Error
    // also lets Assertion and Exception through.
    if (echo_ && kind >= echoMinimum_) {
        auto level = kind == LogKind::Log       ? spdlog::level::info
                     : kind == LogKind::Warning ? spdlog::level::warn
                                                : spdlog::level::err;
        if (stack.empty()) {
            echoLogger_->log(level, "{}", message);
        } else {
            echoLogger_->log(level, "{} ({})", message, stack);
        }
    }
    ++totals_[static_cast<size_t>(kind)];
    // At 4096 entries the oldest 2048 go in one step, so the cost of shifting the rest is paid
    // once per 2048 writes and not on each one.
    if (recent_.size() >= kRecentLimit)
        recent_.erase(recent_.begin(), recent_.begin() + kRecentLimit / 2);
    // Message and stack are copied here, not moved, because the listeners below are still handed
    // both.
    recent_.push_back(LogEntry{message, stack, kind});
    if (depth_ > 0) return;  // an entry written by a listener is kept but not streamed again
    ++depth_;
    // Looping over a copy lets a listener subscribe or unsubscribe during the call without
    // upsetting the loop. Such changes count from the next entry on: a listener removed midway
    // still gets this one.
    auto snapshot = listeners_;
    for (auto& [token, listener] : snapshot) {
        try {
            listener(message, stack, kind);
        } catch (const std::exception& e) {
            echoLogger_->error("log listener threw: {}", e.what());
        } catch (...) {
            echoLogger_->error("log listener threw");
        }
    }
    --depth_;
}

int Log::subscribe(Listener listener) {
    // Tokens count up and are not reused after unsubscribe, so an old token cannot remove a later
    // listener.
    int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void Log::unsubscribe(int token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

bool Log::contains(std::string_view text) const {
    return std::any_of(recent_.begin(), recent_.end(), [text](const LogEntry& e) {
        return e.message.find(text) != std::string::npos;
    });
}

size_t Log::count(LogKind kind) const {
    // Looks only at the entries still in the recent list, so the result can be lower than total
    // for the same kind.
    return std::count_if(recent_.begin(), recent_.end(),
                         [kind](const LogEntry& e) { return e.kind == kind; });
}

namespace {
void writeCurrent(LogKind kind, std::string message) {
    Device& device = Device::require();
    device.log().write(kind, std::move(message), device.contextText());
}
}  // namespace

void logInfo(std::string message) {
    writeCurrent(LogKind::Log, std::move(message));
}
void logWarning(std::string message) {
    writeCurrent(LogKind::Warning, std::move(message));
}
void logError(std::string message) {
    writeCurrent(LogKind::Error, std::move(message));
}
void logAssertion(std::string message) {
    writeCurrent(LogKind::Assertion, std::move(message));
}
void logException(std::string message) {
    writeCurrent(LogKind::Exception, std::move(message));
}

}  // namespace plat
