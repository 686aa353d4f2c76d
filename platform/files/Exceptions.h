#pragma once
// The platform's exception classes: a stream that cannot be created, read or written
// whole, a thread that cannot be started. The steps above catch them where they happen
// and report each with its box (the source check reports an unreadable source with its
// catch-all box; the compression step a temporary file it cannot have); only the
// entry's last resort shows one as it is.

#include <stdexcept>
#include <string>

namespace platform {

// Root of every exception the platform raises; what Application->ShowException shows.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EStreamError : public Exception {
  using Exception::Exception;
};
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
class EThread : public Exception {
  using Exception::Exception;
};

}  // namespace platform
