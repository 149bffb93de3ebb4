#pragma once
// An on-screen console for testers: a text widget that shows the errors and exceptions of
// this device's log (with the component and operation that logged them) and whatever game
// code prints to it. Warnings and plain log lines are not shown. It keeps only the last 200
// entries, so a flood of errors cannot grow the text without bound.

#include <deque>
#include <string>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

class DevConsole : public plat::Component {
  public:
    static constexpr size_t kMaxEntries = 200;

    plat::Ref<plat::ui::Text> consoleText;  // authored

    static plat::DeviceLocal<plat::Ref<DevConsole>> instance;

    // Forwards to the current console, when there is one.
    static void Print(const std::string& text);
    // Appends a line break and the text.
    void LogMessage(const std::string& text);
    // The log handler: errors and exceptions as a line break, the message, a line break and
    // the stack text.
    void LogMessage(const std::string& message, const std::string& stackTrace, plat::LogKind kind);
    void Clear();

    // The entries shown, oldest first.
    const std::deque<std::string>& entries() const { return entries_; }

    ~DevConsole() override;
    void awake() override;
    void onDestroy() override;

  private:
    void append(std::string entry);
    void show();
    void unsubscribe();

    std::deque<std::string> entries_;
    plat::Log* log_ = nullptr;
    int token_ = 0;
};
