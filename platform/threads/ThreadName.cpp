/*
 * Names the calling thread through pthreads, cutting the name to 15 characters first.
 */
#include "platform/threads/ThreadName.h"

#include <pthread.h>

#include <string>

namespace platform {

void NameCurrentThread(const char* name) {
  const std::string fitted = std::string(name).substr(0, 15);
  pthread_setname_np(pthread_self(), fitted.c_str());
}

}  // namespace platform
