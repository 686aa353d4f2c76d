#include "platform/files/RandomName.h"

#include <random>

namespace platform {

std::string RandomLetters(std::string::size_type count) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The system's entropy source, asked afresh for each name: the names must not follow
  // from one another.
  std::random_device source;
  std::uniform_int_distribution<std::string::size_type> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (std::string::size_type i = 0; i < count; ++i) letters += kLetters[pick(source)];
  return letters;
}

std::string HiddenNameFor(const std::string& name) {
  constexpr std::string::size_type kBaseMax = 200;
  return "." + name.substr(0, kBaseMax) + "." + RandomLetters(8);
}

}  // namespace platform
