#pragma once
// Listens to this device's log with a handler that does nothing: a hook for a crash
// reporter, kept so the scene can place it. It lets go of the log when destroyed.

#include "platform/core/component.h"
#include "platform/core/log.h"

class ErrorLogger : public plat::Component {
  public:
    ~ErrorLogger() override;
    void awake() override;
    void onDestroy() override;

  private:
    void unsubscribe();

    plat::Log* log_ = nullptr;
    int token_ = 0;
};
