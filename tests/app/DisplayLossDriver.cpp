// The program on a real X display, for display-loss-test.sh, which takes the display away
// at a chosen moment. The driver makes the main window as the program does and, in the
// current directory:
//
//   compression  writes SAT.ZCN, opens and converts it, and holds the run at the
//                compressor's first read, when ser.tmp and comp_ser.tmp both exist
//   target       the same, but holds the run once its verified target has its hidden
//                name and is about to take its own
//   idle         shows the window and creates "window-shown" once the loop runs
//
// A run is held where its files are made and none is being made, so that what the end
// of the process must remove is known exactly. Losing the display must end the process
// with a non-zero status, not by a signal, and leave none of the run's files. If a
// conversion ends first (a hold lasts 10 seconds), the window is closed and the driver
// exits with 0, which the script reports.

#include <unistd.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/ProgramStart.h"
#include "app/Unit1.h"
#include "platform/application/TApplication.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/support/ChannelFixture.h"

using platform::Application;
using platform::IoCall;

namespace {

// Holds the worker once, at the phase's moment; the display is lost meanwhile.
ScriptedSeam::IoRule HoldingRule(const std::string& phase) {
  const IoCall moment = phase == "target" ? IoCall::FileRename : IoCall::StreamRead;
  auto held = std::make_shared<std::atomic<bool>>(false);
  return [moment, held](IoCall call, int64_t, int) {
    if (call == moment && !held->exchange(true)) {
      std::this_thread::sleep_for(std::chrono::seconds(10));
    }
    return platform::IoVerdict{};
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::string phase = argc == 2 ? argv[1] : "";
  if (phase != "compression" && phase != "target" && phase != "idle") {
    std::fprintf(stderr, "usage: %s compression|target|idle\n", argv[0]);
    return 2;
  }
  char cwd[PATH_MAX] = {};
  if (::getcwd(cwd, sizeof cwd) == nullptr) return 2;
  const std::string source = std::string(cwd) + "/SAT.ZCN";

  StartProgram();
  ScriptedSeam seam;
  if (phase == "idle") {
    QTimer::singleShot(0, Form1, [] { std::ofstream("window-shown").put('\n'); });
  } else {
    fixture::ChannelFixture().Payload(fixture::ServicePayload(1 << 20, 7)).WriteFile(source);
    seam.QueueOpenAnswer(source);
    seam.SetIoRule(HoldingRule(phase));
    seam.onBox = [](const platform::BoxRequest& box) {
      if (box.caption == "Success") QTimer::singleShot(0, Form1, [] { Form1->close(); });
    };
    QTimer::singleShot(0, Form1, [] {
      Form1->OpenClick(nullptr);
      Form1->ConvertClick(nullptr);
    });
  }
  Application->Run();
  std::fprintf(stderr, "the program ended before its display was lost\n");
  return 0;
}
