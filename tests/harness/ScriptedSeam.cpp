/*
 * Implements the test seam by recording boxes, Open dialog requests, file operations and shell
 * opens under one mutex, and answering each from scripted state. Construction installs this seam
 * and destruction installs none, so it is active for the object's lifetime. The getters return
 * copies, so a test reads a snapshot while the worker thread may still be adding entries.
 */
#include "tests/harness/ScriptedSeam.h"

#include "platform/application/BoxCodes.h"

using platform::IoVerdict;

ScriptedSeam::ScriptedSeam() {
  platform::InstallTestSeam(this);
}
ScriptedSeam::~ScriptedSeam() {
  platform::InstallTestSeam(nullptr);
}

std::vector<ScriptedSeam::Box> ScriptedSeam::Boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

void ScriptedSeam::ClearBoxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.clear();
}

void ScriptedSeam::QueueOpenAnswer(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(mutex_);
  openAnswers_.push_back(std::move(path));
}

std::vector<platform::OpenDialogRequest> ScriptedSeam::OpenRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return openRequests_;
}

void ScriptedSeam::SetIoRule(IoRule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  ioRule_ = std::move(rule);
}

std::vector<ScriptedSeam::Io> ScriptedSeam::IoLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ioLog_;
}

void ScriptedSeam::ResetIo() {
  std::lock_guard<std::mutex> lock(mutex_);
  ioLog_.clear();
}

std::vector<std::string> ScriptedSeam::ShellOpens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shellOpens_;
}

// The box is recorded and the lock released before onBox runs, so onBox may call Boxes or other
// locking members without deadlocking on the non-recursive mutex.
bool ScriptedSeam::AnswerBox(const platform::BoxRequest& request, int& result) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back({request.text, request.caption, request.flags, request.forWorker});
  }
  if (onBox) onBox(request);
  // Returning false leaves the box to be shown for real, and result is left untouched.
  if (showReal && showReal(request)) return false;
  // The low four bits of the flags hold the button set: only a Yes/No set gets yesNoAnswer; any
  // other gets OK.
  result = (request.flags & 0xF) == platform::MB_YESNO ? yesNoAnswer : platform::IDOK;
  return true;
}

bool ScriptedSeam::AnswerOpenDialog(const platform::OpenDialogRequest& request,
                                    std::optional<std::string>& chosen) {
  std::lock_guard<std::mutex> lock(mutex_);
  openRequests_.push_back(request);
  // chosen is cleared first, so an unscripted dialog gives nullopt and is cancelled.
  chosen.reset();
  if (!openAnswers_.empty()) {
    chosen = openAnswers_.front();
    openAnswers_.pop_front();
  }
  return true;
}

IoVerdict ScriptedSeam::OnIo(platform::IoCall call, int64_t count) {
  IoRule rule;
  int index = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The index is taken under the same lock as the push, so calls from the UI and worker threads
    // get distinct, gapless indices; after ResetIo the next call is 0.
    index = static_cast<int>(ioLog_.size());
    ioLog_.push_back({call, count});
    rule = ioRule_;
  }
  // The rule is copied and run outside the lock, so a slow rule does not hold up other threads'
  // operations.
  return rule ? rule(call, count, index) : IoVerdict{};
}

bool ScriptedSeam::Offers(platform::FsAbility ability) {
  return !offers || offers(ability);
}

bool ScriptedSeam::FailThreadStart() {
  return failThreadStart;
}

bool ScriptedSeam::InterceptShellOpen(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  shellOpens_.push_back(address);
  return true;
}

const char* IoCallName(platform::IoCall call) {
  using platform::IoCall;
  switch (call) {
    case IoCall::FileOpen:
      return "FileOpen";
    case IoCall::FileCreate:
      return "FileCreate";
    case IoCall::FileRead:
      return "FileRead";
    case IoCall::FileWrite:
      return "FileWrite";
    case IoCall::FileSeek:
      return "FileSeek";
    case IoCall::FileFlush:
      return "FileFlush";
    case IoCall::FileRename:
      return "FileRename";
    case IoCall::DirectoryFlush:
      return "DirectoryFlush";
    case IoCall::DeleteFile:
      return "DeleteFile";
    case IoCall::StreamCreate:
      return "StreamCreate";
    case IoCall::StreamRead:
      return "StreamRead";
    case IoCall::StreamWrite:
      return "StreamWrite";
    case IoCall::StreamSeek:
      return "StreamSeek";
  }
  // Reached only for a value that is not one of the listed operations.
  return "?";
}
