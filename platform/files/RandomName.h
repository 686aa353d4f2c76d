#pragma once
// Names nobody can guess, for the files the program makes beside a target.

#include <cerrno>
#include <string>

namespace platform {

// count letters and digits from the system's source of randomness.
std::string RandomLetters(std::string::size_type count);

// A hidden name beside name that nobody can guess: a dot, at most the first 200 bytes of
// name (so it stays within 255), a dot and eight random letters.
std::string HiddenNameFor(const std::string& name);

// Creates a new file under a hidden name for name: create(candidate) returns a descriptor,
// or -1 with errno EEXIST when the candidate is taken (another is then tried, up to 16)
// or another errno. Returns the descriptor, with hidden set to its name, or -1.
template <class Create>
int CreateUnderHiddenName(const std::string& name, std::string& hidden, Create create) {
  constexpr int kNameAttempts = 16;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = HiddenNameFor(name);
    const int fd = create(candidate);
    if (fd >= 0) {
      hidden = candidate;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

}  // namespace platform
