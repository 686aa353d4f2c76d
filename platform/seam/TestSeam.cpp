/*
 * Default hooks answer as if no seam were installed: nothing is answered, each operation proceeds,
 * every ability is offered, and nothing is failed or swallowed. Tests override only what they
 * need, and every thread reads the atomic pointer.
 */
#include "platform/seam/TestSeam.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<TestSeam*> installedSeam{nullptr};
}

bool TestSeam::AnswerBox(const BoxRequest&, int&) {
  return false;
}
bool TestSeam::AnswerOpenDialog(const OpenDialogRequest&, std::optional<std::string>&) {
  return false;
}
IoVerdict TestSeam::OnIo(IoCall, int64_t) {
  return {};
}
bool TestSeam::Offers(FsAbility) {
  return true;
}
bool TestSeam::FailThreadStart() {
  return false;
}
bool TestSeam::InterceptShellOpen(const std::string&) {
  return false;
}

void InstallTestSeam(TestSeam* seam) {
  installedSeam.store(seam);
}
TestSeam* InstalledTestSeam() {
  return installedSeam.load();
}

}  // namespace platform
