#include "platform/application/FontConfigurationLoad.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace platform {

FontConfigurationLoad::FontConfigurationLoad() {
  try {
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to spare: the first font asked for loads the configuration.
  }
}

FontConfigurationLoad::~FontConfigurationLoad() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
