/*
 * Splits a path at its last '/' and takes the extension from the name part alone, so a dot in a
 * folder name is never used.
 */
#include "platform/files/Paths.h"

namespace platform {

std::string ExtractFilePath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const auto dot = name.find_last_of('.');
  // The dot is kept: "a.tar.gz" gives ".gz", and ".bashrc" gives ".bashrc".
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace platform
