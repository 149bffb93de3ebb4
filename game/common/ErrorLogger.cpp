/*
 * Keeps an empty handler subscribed to the device log from awake until destruction.
 */
#include "game/common/ErrorLogger.h"

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

void ErrorLogger::awake() {
    log_ = &engine().device().log();
    token_ = log_->subscribe([](const std::string&, const std::string&, plat::LogKind) {});
}

// Runs from onDestroy and again from the destructor; the cleared pointer makes the repeat
// harmless.
void ErrorLogger::unsubscribe() {
    if (log_ && token_) log_->unsubscribe(token_);
    log_ = nullptr;
    token_ = 0;
}

void ErrorLogger::onDestroy() {
    unsubscribe();
}

ErrorLogger::~ErrorLogger() {
    unsubscribe();
}

PLAT_COMPONENT(ErrorLogger) {}
