/*
 * Collects text entries from two sources, direct prints and the device log, and shows them joined
 * in one widget. Both sources end in append, which trims the queue and redraws through show. The
 * log subscription made in awake captures this object, so it has to be released before the object
 * goes.
 */
#include "game/common/DevConsole.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<DevConsole>> DevConsole::instance;

void DevConsole::Print(const std::string& text) {
    if (DevConsole* console = instance->get()) console->LogMessage(text);
}

void DevConsole::LogMessage(const std::string& text) {
    append("\n" + text);
}

void DevConsole::LogMessage(const std::string& message, const std::string& stackTrace,
                            plat::LogKind kind) {
    if (kind != plat::LogKind::Error && kind != plat::LogKind::Exception) return;
    append("\n" + message + "\n" + stackTrace);
}

void DevConsole::Clear() {
    entries_.clear();
    show();
}

// The limit counts entries, not lines: a 201st entry pushes out the oldest, however long its stack
// text is.
void DevConsole::append(std::string entry) {
    entries_.push_back(std::move(entry));
    while (entries_.size() > kMaxEntries)
        entries_.pop_front();
    show();
}

void DevConsole::show() {
    plat::ui::Text* text = consoleText.get();
    if (!text) return;
    // Entries carry their own leading line break, so they are joined without a separator. Without
    // a widget they are still kept.
    std::string all;
    for (const std::string& e : entries_)
        all += e;
    text->text = std::move(all);
}

void DevConsole::awake() {
    instance = plat::Ref<DevConsole>(this);
    if (!consoleText) plat::logError("variable not assigned!");
    log_ = &engine().device().log();
    token_ = log_->subscribe([this](const std::string& message, const std::string& stack,
                                    plat::LogKind kind) { LogMessage(message, stack, kind); });
    Clear();
}

// Called from both onDestroy and the destructor; resetting the pointer and token makes the second
// call do nothing.
void DevConsole::unsubscribe() {
    if (log_ && token_) log_->unsubscribe(token_);
    log_ = nullptr;
    token_ = 0;
}

void DevConsole::onDestroy() {
    unsubscribe();
}

DevConsole::~DevConsole() {
    unsubscribe();
}

PLAT_COMPONENT(DevConsole) {
    type.field("consoleText", &DevConsole::consoleText).operation("Clear", &DevConsole::Clear);
}
