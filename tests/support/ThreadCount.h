// The threads of this process, for the tests that check a run leaves none running.
#pragma once

#ifndef _WIN32
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#endif

#include <chrono>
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
// A joined thread can still be listed for a moment, until the system has taken it down,
// so the count is taken once that one has left the list.
inline int ThreadCountBefore() {
#ifdef _WIN32
  std::thread([] {}).join();
#else
  long id = 0;
  std::thread([&id] { id = ::syscall(SYS_gettid); }).join();
  const std::string listed = "/proc/self/task/" + std::to_string(id);
  for (int waited = 0; waited < 1000 && ::access(listed.c_str(), F_OK) == 0; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
#endif
  return ThreadCount();
}

// The count once threads just joined have left the list: taken again until it is
// `expected` or a second has passed. A thread still running keeps it above.
inline int ThreadCountSettledAt(int expected) {
  int count = ThreadCount();
  for (int waited = 0; waited < 1000 && count != expected; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = ThreadCount();
  }
  return count;
}

}  // namespace fixture
