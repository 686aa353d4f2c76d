// Start-up of the program against a bare Qt window of the same size, measured from the
// outside as a whole process: from the fork to the first frame the X server receives
// for one of the new process's windows. The X DAMAGE extension reports that frame; the
// server paints nothing itself into a Qt window (its background is none), so the first
// damage is the program's first paint. The two are started in turn, alternating which
// goes first, and the median of the pairs' ratios is printed.
//
// Usage: zcn-startup-bench PROGRAM BARE_WINDOW [PAIRS], on a display of its own (make
// bench runs it under xvfb-run), as any other window would be counted too.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoal = 1.15;
constexpr int kWarmUpRuns = 2;  // Fills the page cache and the font cache for both.
constexpr auto kTimeout = std::chrono::seconds(20);

struct XConnection {
  Display* display = nullptr;
  int damageEvent = 0;
};

pid_t Start(const char* program) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The programs must talk to this display through X, never draw off-screen.
    unsetenv("QT_QPA_PLATFORM");
    // Their warnings (no runtime directory on a bare machine, for one) are not figures.
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Seconds from the start of `program` to its first frame; a negative value if it showed
// none in time.
double TimeToFirstFrame(XConnection& x, const char* program) {
  XSync(x.display, True);
  const Clock::time_point start = Clock::now();
  const pid_t pid = Start(program);
  std::vector<Damage> damages;
  double seconds = -1;
  const int fd = ConnectionNumber(x.display);
  while (seconds < 0 && Clock::now() - start < kTimeout) {
    if (XPending(x.display) == 0) {
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(x.display, &event);
    if (event.type == CreateNotify) {
      // Every new top-level window is watched; those never shown send nothing.
      damages.push_back(
          XDamageCreate(x.display, event.xcreatewindow.window, XDamageReportNonEmpty));
    } else if (event.type == x.damageEvent + XDamageNotify) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  Stop(pid);
  // The windows went with the process, and their damage objects with them.
  XSync(x.display, True);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM BARE_WINDOW [PAIRS]\n", argv[0]);
    return 2;
  }
  const char* program = argv[1];
  const char* bare = argv[2];
  const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;

  XConnection x;
  x.display = XOpenDisplay(nullptr);
  int damageError = 0;
  if (x.display == nullptr || !XDamageQueryExtension(x.display, &x.damageEvent, &damageError)) {
    std::fprintf(stderr, "zcn-startup-bench: needs an X display with the DAMAGE extension\n");
    return 1;
  }
  XSelectInput(x.display, DefaultRootWindow(x.display), SubstructureNotifyMask);
  // A window that is gone before its damage object is made only raises an error.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

  for (int i = 0; i < kWarmUpRuns; ++i) {
    TimeToFirstFrame(x, program);
    TimeToFirstFrame(x, bare);
  }
  std::vector<double> ratios, programTimes, bareTimes;
  for (int i = 0; i < pairs; ++i) {
    // Alternating the order cancels what the first of a pair leaves to the second.
    double programTime, bareTime;
    if (i % 2 == 0) {
      programTime = TimeToFirstFrame(x, program);
      bareTime = TimeToFirstFrame(x, bare);
    } else {
      bareTime = TimeToFirstFrame(x, bare);
      programTime = TimeToFirstFrame(x, program);
    }
    if (programTime < 0 || bareTime < 0) {
      std::fprintf(stderr, "zcn-startup-bench: no frame within %lld s\n",
                   static_cast<long long>(kTimeout.count()));
      return 1;
    }
    programTimes.push_back(programTime);
    bareTimes.push_back(bareTime);
    ratios.push_back(programTime / bareTime);
  }
  const double ratio = Median(ratios);
  std::printf("startup: program %.1f ms, bare window %.1f ms (medians of %d pairs)\n",
              Median(programTimes) * 1e3, Median(bareTimes) * 1e3, pairs);
  std::printf("startup_ratio: %.2f (<= %.2f)\n", ratio, kGoal);
  XCloseDisplay(x.display);
  return 0;
}
