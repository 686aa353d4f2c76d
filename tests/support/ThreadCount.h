// The threads of this process, for the tests that check a run leaves none running.
#pragma once

#ifndef _WIN32
#include <dirent.h>
#endif

#include <thread>

namespace fixture {

// The threads of this process, as the system lists them; -1 where it does not. Windows
// lists helper threads of the system's own among them, which come and go (under Wine one
// stays once a second thread has run), so the count is not taken there.
inline int ThreadCount() {
#ifdef _WIN32
  return -1;
#else
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
#endif
}

// The count before a test's threads start: one thread is started and ended first, so
// that the threads a sanitizer's runtime starts with the first one are already counted.
inline int ThreadCountBefore() {
  std::thread([] {}).join();
  return ThreadCount();
}

}  // namespace fixture
