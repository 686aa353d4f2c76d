#pragma once
// A worker thread for tests whose Execute is the given function.

#include <functional>
#include <utility>

#include "platform/threads/TThread.h"

class LambdaThread : public platform::TThread {
 public:
  explicit LambdaThread(std::function<void()> body, bool createSuspended = false)
      : TThread(createSuspended), body_(std::move(body)) {}

 protected:
  void Execute() override { body_(); }

 private:
  std::function<void()> body_;
};
