#pragma once
// A stream over a temporary file of the program's own: created as fmCreate creates (the
// way cleared of a link or an earlier file of the user's, then created exclusively and
// owner-only), and deleted when the stream is destroyed, by whatever way its user ends.
// Only the file it made is deleted, never whatever took its name since.

#include <string>

#include "platform/files/Folder.h"
#include "platform/files/TFileStream.h"

namespace platform {

class TTemporaryFileStream : public TFileStream {
 public:
  // fileName is relative to the current directory or absolute; the folder is held, so a
  // later change of directory does not matter. Raises EFCreateError when it cannot be
  // created.
  explicit TTemporaryFileStream(const std::string& fileName);
  ~TTemporaryFileStream() override;

 private:
  TTemporaryFileStream(const std::string& fileName, Folder folder);

  Folder folder_;
  std::string name_;
};

}  // namespace platform
