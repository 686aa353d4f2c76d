#include "platform/files/TFileStream.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/files/Exceptions.h"
#include "platform/seam/TestSeam.h"

namespace platform {

TFileStream::TFileStream(const std::string& fileName, int mode) : fileName_(fileName) {
  handle_ = detail::OpenUnshared(fileName, mode, IoCall::StreamCreate);
  if (handle_ < 0) {
    if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + fileName + "\"");
    throw EFOpenError("Cannot open file \"" + fileName + "\"");
  }
}

TFileStream::TFileStream(const std::string& fileName, THandle handle, Adopt)
    : fileName_(fileName), handle_(handle) {
  if (handle_ < 0) throw EFCreateError("Cannot create file \"" + fileName + "\"");
}

TFileStream::~TFileStream() {
  FileClose(handle_);
}

// The stream calls below report to the seam as stream operations; the handle functions
// they are built on are reached through the descriptor directly, so that one stream call
// counts as one operation.
int32_t TFileStream::Read(void* buffer, int32_t count) {
  const int32_t allowed = detail::AllowedCount(IoCall::StreamRead, count);
  if (allowed <= 0) return 0;
  const int32_t n = detail::ReadAll(handle_, buffer, allowed);
  return n < 0 ? 0 : n;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  const int32_t allowed = detail::AllowedCount(IoCall::StreamWrite, count);
  if (allowed <= 0) return 0;
  const int32_t n = detail::WriteAll(handle_, buffer, allowed);
  return n < 0 ? 0 : n;
}

int64_t TFileStream::Seek(int64_t offset, int origin) {
  if (detail::AllowedCount(IoCall::StreamSeek, 0) < 0) return -1;
  return detail::SeekTo(handle_, offset, origin);
}

int64_t TFileStream::Size() {
  struct stat st {};
  return ::fstat(handle_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

}  // namespace platform
