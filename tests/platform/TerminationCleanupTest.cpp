// What the program does when told to end during a run: the files it registered and that
// are still its own go, anything that took their names since stays, and a signal it was
// started to ignore stays ignored. Each case runs in a child process, which the signal
// ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/Exceptions.h"
#include "platform/files/FileIo.h"
#include "platform/files/TFileStream.h"
#include "platform/files/TTemporaryFileStream.h"
#include "platform/files/TerminationCleanup.h"

using namespace platform;

namespace {

// Runs body in a child process; returns its wait status.
int InChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

class TerminationCleanupTest : public ::testing::Test {
 protected:
  TerminationCleanupTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zcn-signal-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    dir_ = pattern;
  }
  ~TerminationCleanupTest() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// Every signal that ends a process and can be caught removes the files; the process
// still ends by that signal.
TEST_F(TerminationCleanupTest, EveryCatchableEndingSignalRemovesTheFiles) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                           SIGABRT, SIGXCPU, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(::strsignal(signal));
    const std::string ser = Path("ser.tmp");
    const std::string comp = Path("comp_ser.tmp");
    const int status = InChild([&] {
      InstallTerminationCleanup();
      FileCreate(ser);
      TFileStream stream(comp, fmCreate);
      ::raise(signal);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(std::filesystem::exists(ser));
    EXPECT_FALSE(std::filesystem::exists(comp));
  }
}

// A write beyond the file-size limit used to end the program by SIGXFSZ, leaving its
// files behind; it fails like any other write, and the program goes on.
TEST_F(TerminationCleanupTest, WriteBeyondTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  const std::string ser = Path("ser.tmp");
  const int status = InChild([&] {
    InstallTerminationCleanup();
    const struct rlimit limit { 4096, 4096 };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    {
      TTemporaryFileStream stream(ser);
      const std::vector<char> payload(8192, 'p');
      if (stream.Write(payload.data(), 8192) == 8192) ::_exit(3);
    }
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(ser)) << "the stream's file outlived it";
}

// Once the program is ending, a worker still running must not create a file that no one
// would remove any more: every create fails, and nothing appears.
TEST_F(TerminationCleanupTest, NoFileIsCreatedOnceTheProgramIsEnding) {
  const std::string ser = Path("ser.tmp");
  const std::string comp = Path("comp_ser.tmp");
  const int status = InChild([&] {
    FileCreate(ser);
    RemoveRegisteredFilesNow();
    if (FileCreate(comp) >= 0) ::_exit(3);
    try {
      TTemporaryFileStream stream(comp);
      ::_exit(4);
    } catch (const EFCreateError&) {
    }
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(ser));
  EXPECT_FALSE(std::filesystem::exists(comp));
}

TEST_F(TerminationCleanupTest, RemovesOnlyTheFilesThatAreStillTheRegisteredOnes) {
  const std::string ours = Path("ser.tmp");
  const std::string renamed = Path("comp_ser.tmp");
  const std::string deleted = Path("other.tmp");
  const int status = InChild([&] {
    InstallTerminationCleanup();
    FileCreate(ours);
    // Registered, then moved away: someone else's file now has the name.
    FileCreate(renamed);
    std::filesystem::rename(renamed, renamed + ".moved");
    std::ofstream(renamed) << "someone else's";
    // Registered, then deleted: a later file at the name is not the program's.
    FileCreate(deleted);
    DeleteFile(deleted);
    std::ofstream(deleted) << "a later file";
    ::raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(ours));
  EXPECT_TRUE(std::filesystem::exists(renamed));
  EXPECT_TRUE(std::filesystem::exists(deleted));
}

TEST_F(TerminationCleanupTest, ASignalThatWasIgnoredStaysIgnored) {
  const std::string ours = Path("ser.tmp");
  const int status = InChild([&] {
    ::signal(SIGHUP, SIG_IGN);
    InstallTerminationCleanup();
    FileCreate(ours);
    ::raise(SIGHUP);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(ours));
}

}  // namespace
