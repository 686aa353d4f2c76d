// The part of the handle functions that is the same on every system: the test seam's say
// over each call, before the system's own open, transfer or seek is reached.

#include <algorithm>

#include "platform/files/FileIo.h"
#include "platform/seam/TestSeam.h"

namespace platform {

namespace {

IoVerdict AskSeam(IoCall call, int64_t count) {
  TestSeam* seam = InstalledTestSeam();
  return seam ? seam->OnIo(call, count) : IoVerdict{};
}

}  // namespace

namespace detail {

bool SeamFails(IoCall call) {
  return AskSeam(call, 0).kind == IoVerdict::Fail;
}

int32_t AllowedCount(IoCall call, int32_t count) {
  const IoVerdict verdict = AskSeam(call, count);
  switch (verdict.kind) {
    case IoVerdict::Proceed:
      return count;
    case IoVerdict::Fail:
      return -1;
    case IoVerdict::Short:
      return std::max<int32_t>(0, count - verdict.shortBy);
  }
  return count;
}

}  // namespace detail

THandle FileOpen(const std::string& name, int mode) {
  return detail::OpenUnshared(name, mode & 0xF, IoCall::FileOpen);
}

THandle FileCreate(const std::string& name) {
  return detail::OpenUnshared(name, fmCreate, IoCall::FileCreate);
}

int32_t FileRead(THandle handle, void* buffer, int32_t count) {
  if (count < 0) return -1;
  const int32_t allowed = detail::AllowedCount(IoCall::FileRead, count);
  return allowed < 0 ? -1 : detail::ReadAll(handle, buffer, allowed);
}

int32_t FileWrite(THandle handle, const void* buffer, int32_t count) {
  if (count < 0) return -1;
  const int32_t allowed = detail::AllowedCount(IoCall::FileWrite, count);
  return allowed < 0 ? -1 : detail::WriteAll(handle, buffer, allowed);
}

int64_t FileSeek(THandle handle, int64_t offset, int origin) {
  if (detail::SeamFails(IoCall::FileSeek)) return -1;
  return detail::SeekTo(handle, offset, origin);
}

}  // namespace platform
