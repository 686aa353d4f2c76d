#pragma once
// Loads the system's font configuration on a thread of its own. Reading it (dozens of
// small XML files, then the font caches) is the largest part of the first text the
// window measures, and nothing else of the start needs it: begun before the GUI connects
// to the display, it is done on a second core by the time the first control asks for a
// font. The font library makes the loaded configuration current for every thread, and
// loads its own if it is asked first. Where no thread can be started, the first control
// loads it, as it would without this.

#include <thread>

namespace platform {

class FontConfigurationLoad {
 public:
  FontConfigurationLoad();
  // Waits until the configuration is loaded.
  ~FontConfigurationLoad();
  FontConfigurationLoad(const FontConfigurationLoad&) = delete;
  FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;

 private:
  std::thread thread_;
};

}  // namespace platform
