#pragma once
// A folder held open, so that every later operation on a name in it reaches the same
// folder even when the folder's own name is moved or replaced (by a link to another
// folder, say). Names given to its operations are bare names within it.

#include <sys/types.h>

#include <string>
#include <utility>

#include "platform/files/FileIo.h"

namespace platform {

class Folder {
 public:
  Folder() = default;
  ~Folder() { Close(); }
  Folder(Folder&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
  Folder& operator=(Folder&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
      path_ = std::move(other.path_);
    }
    return *this;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder that holds path (the current directory for a bare name). Not open when it
  // cannot be opened.
  static Folder Of(const std::string& path);
  // The same, checked to hold the file open as file under path's name, the name followed
  // as the open that made file followed it. Not open when it does not (the folder was
  // swapped since the file was opened). throughLink tells whether the name is a link to
  // the file, decided by the same lookup that found the file there.
  static Folder Holding(const std::string& path, THandle file, bool& throughLink);

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // The folder's path as it was named when opened: empty or ending in '/'.
  const std::string& Path() const { return path_; }
  dev_t Device() const;
  // True when the user running the program owns the folder.
  bool OwnedByUser() const;

  // True when a file (not a directory) stands at name, a link followed.
  bool FileExists(const std::string& name) const;
  // True when name is the file open as fd, not followed if a link.
  bool Holds(const std::string& name, int fd) const;
  // Removes name when it is still the file open as fd, never whatever took its name.
  void RemoveIfHolds(const std::string& name, int fd) const;
  // True when what stands at name may be replaced: nothing, a link, or a file that is
  // neither read-only nor held open by anyone. Tells without changing anything.
  bool MayReplace(const std::string& name) const;
  // Pushes the folder's entries to the disk, so that a rename in it is there; false on
  // failure.
  bool Flush() const;
  void Close();

 private:
  Folder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
