// Runs the program's own start and end, the way its entry does. The process must end
// normally with exit code 0: the window and the GUI were once torn down among the exit
// handlers, after parts of Qt, and the program crashed on its way out.
//
// Without arguments the window is closed as soon as the loop runs. With
// --close-during-conversion a conversion is started and the window closed while the
// compressor works; asked whether to cancel, the user says Yes: the close is held, carried
// out when the cancelled run has ended, and the program then ends at once, while its
// worker thread is only just leaving. No target may be written, the source must be
// unchanged and no temporary file left.
//
// With --signal-during <compression|target> <TERM|INT|HUP> the test runs the program in a
// child process and sends it the signal while the compressor works, or when the verified
// target has its hidden name and is about to take its own: the child must end by that
// signal and leave neither temporary file nor hidden target behind, the source and an
// older target unchanged.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramStart.h"
#include "app/Unit1.h"
#include "platform/application/TApplication.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"
#include "tests/support/ChannelFixture.h"
#include "tests/support/TargetCheck.h"

using platform::Application;

namespace {

int Fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return 1;
}

int CloseDuringConversion() {
  QTemporaryDir temp;
  if (!temp.isValid()) return Fail("no scratch directory");
  const std::string dir = temp.path().toStdString();
  const ScopedCurrentDir inDir(dir);
  const std::string source = dir + "/SAT.ZCN";
  const fixture::ChannelFixture made =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(3 << 20, 5));
  const std::vector<uint8_t> bytes = made.WriteFile(source);

  bool held = false;
  {
    ScriptedSeam seam;
    seam.QueueOpenAnswer(source);
    // The compressor's first read of ser.tmp: the window is closed then, and the worker
    // goes on only once the close has been asked for.
    std::atomic<bool> asked{false};
    seam.SetIoRule([&](platform::IoCall call, int64_t, int) {
      if (call == platform::IoCall::StreamRead && !asked.exchange(true)) {
        QMetaObject::invokeMethod(
            Form1,
            [&held] {
              Form1->close();
              held = Form1->CloseHeld();
            },
            Qt::BlockingQueuedConnection);
      }
      return platform::IoVerdict{};
    });
    QTimer::singleShot(0, Form1, [] {
      Form1->OpenClick(nullptr);
      Form1->ConvertClick(nullptr);
    });
    Application->Run();
    bool question = false;
    for (const ScriptedSeam::Box& box : seam.Boxes()) {
      if (box.caption == "Success") return Fail("a cancelled run reported Success");
      question |= box.text == "Cancel the conversion?";
    }
    if (!question) return Fail("closing during the run did not ask whether to cancel it");
  }

  if (!held) return Fail("the close was not held for the run");
  if (ReadFileBytes(source) != bytes) return Fail("the source changed");
  if (std::filesystem::exists(dir + "/A2_xx_SAT.ZCN")) return Fail("a target was written");
  if (std::filesystem::exists("ser.tmp") || std::filesystem::exists("comp_ser.tmp")) {
    return Fail("a temporary file was left");
  }
  return 0;
}

int SignalNumber(const std::string& name) {
  if (name == "TERM") return SIGTERM;
  if (name == "INT") return SIGINT;
  if (name == "HUP") return SIGHUP;
  return 0;
}

// The child: opens dir/SAT.ZCN, converts it, and signals itself at the chosen moment.
int SignalledChild(const std::string& dir, const std::string& phase, int signal) {
  const ScopedCurrentDir inDir(dir);
  ScriptedSeam seam;
  seam.QueueOpenAnswer(dir + "/SAT.ZCN");
  const platform::IoCall moment =
      phase == "target" ? platform::IoCall::FileRename : platform::IoCall::StreamRead;
  seam.SetIoRule([moment, signal](platform::IoCall call, int64_t, int) {
    if (call == moment) {
      ::kill(::getpid(), signal);
      for (;;) ::pause();  // the signal ends the process
    }
    return platform::IoVerdict{};
  });
  QTimer::singleShot(0, Form1, [] {
    Form1->OpenClick(nullptr);
    Form1->ConvertClick(nullptr);
  });
  Application->Run();
  return Fail("the program was not ended by the signal");
}

// The parent: prepares the folder, runs the child and looks at what it left.
int SignalDuringConversion(const char* self, const std::string& phase, int signal) {
  QTemporaryDir temp;
  if (!temp.isValid()) return Fail("no scratch directory");
  const std::string dir = temp.path().toStdString();
  const std::vector<uint8_t> source = fixture::ChannelFixture()
                                          .Payload(fixture::ServicePayload(1 << 20, 4))
                                          .WriteFile(dir + "/SAT.ZCN");
  const std::vector<uint8_t> oldTarget(500, 0x5A);
  WriteFileBytes(dir + "/A2_xx_SAT.ZCN", oldTarget);

  const pid_t child = ::fork();
  if (child < 0) return Fail("no child process");
  if (child == 0) {
    const std::string signalName = std::to_string(signal);
    ::execl(self, self, "--signalled-child", dir.c_str(), phase.c_str(), signalName.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return Fail("the child was lost");
  if (!WIFSIGNALED(status) || WTERMSIG(status) != signal) {
    return Fail("the child did not end by the signal");
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "SAT.ZCN" && name != "A2_xx_SAT.ZCN") {
      std::fprintf(stderr, "left behind: %s\n", name.c_str());
      return 1;
    }
  }
  if (ReadFileBytes(dir + "/SAT.ZCN") != source) return Fail("the source changed");
  if (ReadFileBytes(dir + "/A2_xx_SAT.ZCN") != oldTarget) return Fail("the older target changed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--signal-during") {
    return SignalDuringConversion(argv[0], argv[2], SignalNumber(argv[3]));
  }
  StartProgram();
  if (argc > 1 && std::string(argv[1]) == "--close-during-conversion") {
    return CloseDuringConversion();
  }
  if (argc == 5 && std::string(argv[1]) == "--signalled-child") {
    return SignalledChild(argv[2], argv[3], std::stoi(argv[4]));
  }
  QTimer::singleShot(0, Form1, [] { Form1->close(); });
  Application->Run();
  return 0;
}
