#pragma once
// The window program's conversion worker: the thread that runs one conversion of the
// window's state, reporting to the window.

#include "platform/threads/TThread.h"

class ConvertThread : public platform::TThread {
 public:
  explicit ConvertThread(bool CreateSuspended) : platform::TThread(CreateSuspended) {}

 protected:
  void Execute() override;

 private:
  // Names the running thread "ExtractThread" for debuggers.
  static void NameThread();
};

// The worker of the conversion under way; null when there is none.
extern ConvertThread* MYThread;
