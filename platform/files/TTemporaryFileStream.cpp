#include "platform/files/TTemporaryFileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/files/Paths.h"
#include "platform/files/TerminationCleanup.h"
#include "platform/seam/TestSeam.h"

namespace platform {

TTemporaryFileStream::TTemporaryFileStream(const std::string& fileName)
    : TTemporaryFileStream(fileName, Folder::Of(fileName)) {}

TTemporaryFileStream::TTemporaryFileStream(const std::string& fileName, Folder folder)
    : TFileStream(
          fileName,
          detail::CreateExclusive(folder.Fd(), ExtractFileName(fileName), IoCall::StreamCreate),
          Adopt{}),
      folder_(std::move(folder)),
      name_(ExtractFileName(fileName)) {}

// The deletion is reported to the seam like every deletion, so that a test may make it
// fail.
TTemporaryFileStream::~TTemporaryFileStream() {
  if (!detail::SeamFails(IoCall::DeleteFile)) folder_.RemoveIfHolds(name_, Handle());
  ForgetOnTermination(Handle());
}

}  // namespace platform
