// The file functions and streams as the Open command, the target assembly and the
// compression step rely on them: opens are unshared (within the process and across
// processes), a create never empties a file someone holds, read-only files stay as they
// are, positions are 64-bit, and transfers fall short or fail exactly as the seam says.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/Exceptions.h"
#include "platform/files/FileIo.h"
#include "platform/files/Folder.h"
#include "platform/files/SafeFile.h"
#include "platform/files/TFileStream.h"
#include "support/TMemoryStream.h"
#include "tests/harness/ScriptedSeam.h"

using namespace platform;

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

// Something that holds a file open until it goes.
class Held {
 public:
  virtual ~Held() = default;
};

class HeldHandle : public Held {
 public:
  explicit HeldHandle(THandle handle) : handle_(handle) {}
  ~HeldHandle() override { FileClose(handle_); }

 private:
  THandle handle_;
};

class HeldStream : public Held {
 public:
  HeldStream(const std::string& path, int mode) : stream_(path, mode) {}

 private:
  TFileStream stream_;
};

std::unique_ptr<Held> HoldHandle(THandle handle) {
  return handle < 0 ? nullptr : std::make_unique<HeldHandle>(handle);
}

std::unique_ptr<Held> HoldStream(const std::string& path, int mode) {
  try {
    return std::make_unique<HeldStream>(path, mode);
  } catch (const EStreamError&) {
    return nullptr;
  }
}

// The ways the program opens a file; each is unshared. open returns null on failure.
struct Opener {
  const char* name;
  std::unique_ptr<Held> (*open)(const std::string& path);
};

const Opener kOpeners[] = {
    {"FileOpen", [](const std::string& p) { return HoldHandle(FileOpen(p, fmOpenReadWrite)); }},
    {"FileCreate", [](const std::string& p) { return HoldHandle(FileCreate(p)); }},
    {"TFileStream(fmOpenReadWrite)",
     [](const std::string& p) { return HoldStream(p, fmOpenReadWrite); }},
    {"TFileStream(fmCreate)", [](const std::string& p) { return HoldStream(p, fmCreate); }},
};

class FileIoTest : public ::testing::Test {
 protected:
  FileIoTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zcn-platform-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    dir_ = pattern;
  }
  ~FileIoTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string dir_;
};

TEST_F(FileIoTest, HeldFileRefusesEveryOtherOpenAndCreateLeavesItsBytes) {
  const std::string path = Path("SAT.ZCN");
  for (const Opener& first : kOpeners) {
    for (const Opener& second : kOpeners) {
      SCOPED_TRACE(std::string(first.name) + " holds, " + second.name + " tries");
      Put(path, "0123456789");
      std::unique_ptr<Held> held = first.open(path);
      ASSERT_TRUE(held);
      // What the holder has written by now; locks are advisory, so a plain write does.
      Put(path, "written by the holder");
      EXPECT_FALSE(second.open(path));
      EXPECT_EQ(Bytes(path), "written by the holder");
      held.reset();
      EXPECT_TRUE(second.open(path)) << "the file stayed locked after its holder closed it";
    }
  }
}

TEST_F(FileIoTest, HeldFileRefusesOpensFromAnotherProcess) {
  const std::string path = Path("SAT.ZCN");
  // Exit status of a child that tries FileOpen (bit 0) and FileCreate (bit 1).
  const auto childOpens = [&path] {
    const pid_t child = ::fork();
    if (child == 0) {
      int opened = 0;
      const THandle h = FileOpen(path, fmOpenReadWrite);
      if (h >= 0) opened |= 1;
      FileClose(h);
      const THandle c = FileCreate(path);
      if (c >= 0) opened |= 2;
      FileClose(c);
      ::_exit(opened);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  for (const Opener& holder : kOpeners) {
    SCOPED_TRACE(holder.name);
    Put(path, "0123456789");
    std::unique_ptr<Held> held = holder.open(path);
    ASSERT_TRUE(held);
    Put(path, "written by the holder");
    EXPECT_EQ(childOpens(), 0);
    EXPECT_EQ(Bytes(path), "written by the holder");
    held.reset();
    EXPECT_EQ(childOpens(), 3);
  }
}

TEST_F(FileIoTest, ReadOnlyFileCannotBeWrittenCreatedOverOrDeleted) {
  const std::string path = Path("SAT.ZCN");
  Put(path, "0123456789");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  for (const Opener& opener : kOpeners) {
    SCOPED_TRACE(opener.name);
    EXPECT_FALSE(opener.open(path));
  }
  EXPECT_LT(FileOpen(path, fmOpenWrite), 0);
  EXPECT_FALSE(DeleteFile(path));
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(Bytes(path), "0123456789");
}

TEST_F(FileIoTest, DeleteFileRefusesHeldFilesAndDirectories) {
  const std::string path = Path("A2_xx_SAT.ZCN");
  for (const Opener& holder : kOpeners) {
    SCOPED_TRACE(holder.name);
    Put(path, "0123456789");
    std::unique_ptr<Held> held = holder.open(path);
    ASSERT_TRUE(held);
    EXPECT_FALSE(DeleteFile(path));
    EXPECT_TRUE(FileExists(path));
    held.reset();
    EXPECT_TRUE(DeleteFile(path));
    EXPECT_FALSE(FileExists(path));
  }

  EXPECT_FALSE(DeleteFile(path)) << "a file that is not there";

  const std::string dir = Path("channels.ZCN");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  EXPECT_FALSE(FileExists(dir));
  EXPECT_FALSE(DeleteFile(dir));
  EXPECT_LT(FileOpen(dir, fmOpenReadWrite), 0);
  EXPECT_LT(FileCreate(dir), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

// A pipe or a device named like a channel file is refused at once: the program is the
// pipe's only writer, so its first read would otherwise wait for good. A create never
// opens either: it refuses the pipe, and replaces the link to the device with a file.
TEST_F(FileIoTest, PipesAndDevicesAreRefusedWithoutBlocking) {
  const std::string pipe = Path("pipe.ZCN");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  const std::string device = Path("device.ZCN");
  for (const std::string& path : {pipe, device}) {
    SCOPED_TRACE(path);
    for (const Opener& opener : kOpeners) {
      SCOPED_TRACE(opener.name);
      std::filesystem::remove(device);
      std::filesystem::create_symlink("/dev/null", device);
      const bool creates = std::string(opener.name).find("Create") != std::string::npos;
      EXPECT_EQ(opener.open(path) != nullptr, creates && path == device);
    }
    std::filesystem::remove(device);
    std::filesystem::create_symlink("/dev/null", device);
    EXPECT_LT(FileOpen(path, fmOpenRead), 0);
    EXPECT_LT(FileOpen(path, fmOpenWrite), 0);
  }
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);
}

TEST_F(FileIoTest, FileSeekReachesPositionsBeyondFourGiB) {
  const std::string path = Path("sparse.bin");
  const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 5 * kGiB), 0);
  ::close(fd);

  const THandle h = FileOpen(path, fmOpenReadWrite);
  ASSERT_GE(h, 0);
  const int64_t far = 4 * kGiB + 17;
  EXPECT_EQ(FileSeek(h, 0, soFromEnd), 5 * kGiB);
  EXPECT_EQ(FileSeek(h, far, soFromBeginning), far);
  EXPECT_EQ(FileWrite(h, "Z", 1), 1);
  EXPECT_EQ(FileSeek(h, 0, soFromCurrent), far + 1);
  EXPECT_EQ(FileSeek(h, -kGiB, soFromEnd), 4 * kGiB);
  EXPECT_EQ(FileSeek(h, far, soFromBeginning), far);
  char c = 0;
  EXPECT_EQ(FileRead(h, &c, 1), 1);
  EXPECT_EQ(c, 'Z');
  EXPECT_EQ(FileSeek(h, -1, soFromBeginning), -1);
  FileClose(h);
  EXPECT_TRUE(DeleteFile(path));
}

TEST_F(FileIoTest, FileReadAndWriteMoveWhatTheSeamAllows) {
  const std::string data = "0123456789";
  struct Row {
    const char* name;
    IoCall call;
    IoVerdict verdict;
    int32_t asked;
    int32_t expected;
  };
  const Row rows[] = {
      {"write proceeds", IoCall::FileWrite, {}, 10, 10},
      {"write one byte short", IoCall::FileWrite, {IoVerdict::Short, 1}, 10, 9},
      {"write short by more than asked", IoCall::FileWrite, {IoVerdict::Short, 50}, 10, 0},
      {"write fails", IoCall::FileWrite, {IoVerdict::Fail, 0}, 10, -1},
      {"read proceeds", IoCall::FileRead, {}, 10, 10},
      {"read one byte short", IoCall::FileRead, {IoVerdict::Short, 1}, 10, 9},
      {"read fails", IoCall::FileRead, {IoVerdict::Fail, 0}, 10, -1},
      {"read past the end", IoCall::FileRead, {}, 16, 10},
  };
  const std::string path = Path("SAT.ZCN");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedSeam seam;
    seam.SetIoRule(
        [&row](IoCall call, int64_t, int) { return call == row.call ? row.verdict : IoVerdict{}; });
    const size_t moved = row.expected < 0 ? 0 : static_cast<size_t>(row.expected);
    if (row.call == IoCall::FileWrite) {
      const THandle h = FileCreate(path);
      ASSERT_GE(h, 0);
      EXPECT_EQ(FileWrite(h, data.data(), row.asked), row.expected);
      EXPECT_EQ(FileSeek(h, 0, soFromCurrent), static_cast<int64_t>(moved));
      FileClose(h);
      EXPECT_EQ(Bytes(path), data.substr(0, moved));
    } else {
      Put(path, data);
      const THandle h = FileOpen(path, fmOpenReadWrite);
      ASSERT_GE(h, 0);
      std::string buffer(16, '#');
      EXPECT_EQ(FileRead(h, buffer.data(), row.asked), row.expected);
      EXPECT_EQ(FileSeek(h, 0, soFromCurrent), static_cast<int64_t>(moved));
      FileClose(h);
      EXPECT_EQ(buffer, data.substr(0, moved) + std::string(16 - moved, '#'));
    }
  }
}

TEST_F(FileIoTest, WriteBufferRaisesUnlessEveryByteIsWritten) {
  const std::string path = Path("ser.tmp");
  const IoVerdict verdicts[] = {{IoVerdict::Short, 1}, {IoVerdict::Fail, 0}};
  for (const IoVerdict& verdict : verdicts) {
    SCOPED_TRACE(verdict.kind == IoVerdict::Short ? "one byte short" : "failed");
    ScriptedSeam seam;
    TFileStream stream(path, fmCreate);
    seam.SetIoRule([&verdict](IoCall call, int64_t, int) {
      return call == IoCall::StreamWrite ? verdict : IoVerdict{};
    });
    EXPECT_THROW(stream.WriteBuffer("01234567", 8), EWriteError);
  }

  TFileStream stream(path, fmCreate);
  stream.WriteBuffer("01234567", 8);
  EXPECT_EQ(stream.Size(), 8);
}

TEST_F(FileIoTest, StreamsReadZeroAtTheEndAndSizeKeepsThePosition) {
  const std::string path = Path("comp_ser.tmp");
  Put(path, "an older, longer file");
  TFileStream file(path, fmCreate);
  EXPECT_EQ(file.Size(), 0) << "fmCreate empties an existing file";
  fixture::TMemoryStream memory;
  TStream* const streams[] = {&file, &memory};
  for (TStream* stream : streams) {
    SCOPED_TRACE(stream == &file ? "TFileStream" : "TMemoryStream");
    ASSERT_EQ(stream->Write("0123456789", 10), 10);
    EXPECT_EQ(stream->Seek(3, soFromBeginning), 3);
    EXPECT_EQ(stream->Size(), 10);
    EXPECT_EQ(stream->Position(), 3);
    char buffer[16] = {};
    EXPECT_EQ(stream->Read(buffer, 16), 7);
    EXPECT_EQ(std::string(buffer, 7), "3456789");
    EXPECT_EQ(stream->Read(buffer, 16), 0);
    EXPECT_THROW(stream->ReadBuffer(buffer, 1), EReadError);
    EXPECT_EQ(stream->Seek(0, soFromBeginning), 0);
    EXPECT_EQ(stream->Read(buffer, 16), 10);
  }
}

// What another user of a shared folder may plant at the name of a file the program is
// about to create. A create never writes through a link or into a file it did not make:
// a link or the user's own plain file is replaced by a new owner-only file, anything
// else makes the create fail; a file outside the folder is never touched or created.
struct Planted {
  const char* what;
  bool replaced;  // the create succeeds, with a new file of its own
  void (*plant)(const std::string& name, const std::string& victim);
};

constexpr uid_t kOtherUser = 65534;  // nobody

const Planted kPlanted[] = {
    {"nothing", true, [](const std::string&, const std::string&) {}},
    {"the user's own file", true,
     [](const std::string& name, const std::string&) { std::ofstream(name) << "older run"; }},
    {"symbolic link to a file of the user's", true,
     [](const std::string& name, const std::string& victim) {
       std::filesystem::create_symlink(victim, name);
     }},
    {"dangling symbolic link", true,
     [](const std::string& name, const std::string& victim) {
       std::filesystem::create_symlink(victim + ".new", name);
     }},
    {"hard link to a file of the user's", false,
     [](const std::string& name, const std::string& victim) {
       std::filesystem::create_hard_link(victim, name);
     }},
    {"another user's file", false,
     [](const std::string& name, const std::string&) {
       std::ofstream(name) << "theirs";
       // Giving a file away needs root; for anyone else this row is the user's own file.
       if (::chown(name.c_str(), kOtherUser, kOtherUser) != 0) std::filesystem::remove(name);
     }},
    {"a pipe", false,
     [](const std::string& name, const std::string&) { ::mkfifo(name.c_str(), 0666); }},
    {"a directory", false,
     [](const std::string& name, const std::string&) { ::mkdir(name.c_str(), 0755); }},
};

TEST_F(FileIoTest, CreateNeverFollowsALinkNorWritesIntoAFileItDidNotMake) {
  const std::string victim = Path("victim/id_key");
  std::filesystem::create_directory(Path("victim"));
  for (const Planted& planted : kPlanted) {
    for (const Opener& creator : {kOpeners[1], kOpeners[3]}) {
      SCOPED_TRACE(std::string(planted.what) + ", " + creator.name);
      Put(victim, "the user's key");
      const std::string name = Path("ser.tmp");
      std::filesystem::remove_all(name);
      planted.plant(name, victim);
      const bool plantedSomething = ::access(name.c_str(), F_OK) == 0 || planted.replaced;
      const bool made = creator.open(name) != nullptr;
      EXPECT_EQ(made, planted.replaced || !plantedSomething);
      EXPECT_EQ(Bytes(victim), "the user's key");
      EXPECT_FALSE(std::filesystem::exists(victim + ".new"));
      struct stat st {};
      ASSERT_EQ(::lstat(name.c_str(), &st), 0);
      if (made) {
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
      }
    }
  }
}

// Root ignores permission bits, so the cases above cannot show what a user who is not
// root meets in a folder that everyone may write, sticky like /tmp. There another user
// (here root) plants a link to the user's key at "ser.tmp", a file of their own at
// "comp_ser.tmp" and at the target's name; the user (a child switched to another uid)
// may remove none of them. Every create and the rename onto the target then fail, the
// planted entries and the key stay as they were, and no hidden file is left.
TEST_F(FileIoTest, PlantedByAnotherUserInAStickyFolderAsAUserWhoIsNotRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the user's part as a second user";
  constexpr uid_t kUser = 65534;  // nobody: any uid but root's will do
  ASSERT_EQ(::chmod(Path("").c_str(), 0711), 0);
  const std::string home = Path("home");
  const std::string shared = Path("shared");
  std::filesystem::create_directory(home);
  std::filesystem::create_directory(shared);
  Put(home + "/id_key", "the user's key");
  ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
  ASSERT_EQ(::chown((home + "/id_key").c_str(), kUser, kUser), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  std::filesystem::create_symlink(home + "/id_key", shared + "/ser.tmp");
  Put(shared + "/comp_ser.tmp", "another user's file");
  Put(shared + "/A2_xx_SAT.ZCN", "another user's target");
  ASSERT_EQ(::chmod((shared + "/comp_ser.tmp").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((shared + "/A2_xx_SAT.ZCN").c_str(), 0666), 0);

  // The user's part; its exit code says which step went wrong.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kUser) != 0 || ::setuid(kUser) != 0 || ::chdir(shared.c_str()) != 0) _exit(10);
    if (FileCreate("ser.tmp") >= 0) _exit(11);
    if (FileCreate("comp_ser.tmp") >= 0) _exit(12);
    try {
      TFileStream stream("ser.tmp", fmCreate);
      _exit(13);
    } catch (const EStreamError&) {
    }
    {
      const Folder folder = Folder::Of(shared + "/A2_xx_SAT.ZCN");
      SafeFile target(folder, "A2_xx_SAT.ZCN");
      if (!target.Create()) _exit(14);
      if (FileWrite(target.Handle(), "new", 3) != 3) _exit(15);
      if (target.PutInPlace(-1, false)) _exit(16);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(Bytes(home + "/id_key"), "the user's key");
  EXPECT_TRUE(std::filesystem::is_symlink(shared + "/ser.tmp"));
  EXPECT_EQ(Bytes(shared + "/comp_ser.tmp"), "another user's file");
  EXPECT_EQ(Bytes(shared + "/A2_xx_SAT.ZCN"), "another user's target");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(shared)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), 3u) << "a hidden file was left";
}

// The program's own files are owner-only and writable by their owner whatever the umask,
// so that its own read-only rule never keeps it from deleting them.
TEST_F(FileIoTest, CreatedFilesAreOwnerOnlyWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0222}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    const mode_t previous = ::umask(mask);
    const std::string name = Path("comp_ser.tmp");
    {
      TFileStream stream(name, fmCreate);
      struct stat st {};
      ASSERT_EQ(::fstat(stream.Handle(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_TRUE(DeleteFile(name));
    ::umask(previous);
  }
}

// The folder held for a file keeps naming that folder after its name has been moved and
// replaced by a link; a folder that no longer holds the opened file under its name (it
// was swapped since the open) is not held at all. Whether the name was a link to the file
// is told by the lookup that finds it.
TEST_F(FileIoTest, HeldFolderStaysTheFolderThatHeldTheFile) {
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_directory(Path("elsewhere"));
  Put(Path("folder/SAT.ZCN"), "source");
  const THandle file = FileOpen(Path("folder/SAT.ZCN"), fmOpenRead);
  ASSERT_GE(file, 0);
  bool throughLink = true;
  const Folder folder = Folder::Holding(Path("folder/SAT.ZCN"), file, throughLink);
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_FALSE(throughLink);
  std::filesystem::create_symlink(Path("folder/SAT.ZCN"), Path("link.ZCN"));
  EXPECT_TRUE(Folder::Holding(Path("link.ZCN"), file, throughLink).IsOpen());
  EXPECT_TRUE(throughLink);

  std::filesystem::rename(Path("folder"), Path("folder.moved"));
  std::filesystem::create_directory_symlink(Path("elsewhere"), Path("folder"));
  {
    SafeFile target(folder, "A2_xx_SAT.ZCN");
    ASSERT_TRUE(target.Create());
    ASSERT_EQ(FileWrite(target.Handle(), "target", 6), 6);
    ASSERT_TRUE(target.PutInPlace(-1, false));
  }
  EXPECT_EQ(Bytes(Path("folder.moved/A2_xx_SAT.ZCN")), "target");
  EXPECT_FALSE(std::filesystem::exists(Path("elsewhere/A2_xx_SAT.ZCN")));

  Put(Path("elsewhere/SAT.ZCN"), "another file of the same name");
  EXPECT_FALSE(Folder::Holding(Path("folder/SAT.ZCN"), file, throughLink).IsOpen());
  FileClose(file);
}

// The umask the tests started with, read before any thread runs.
const mode_t kStartingMask = [] {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}();

// Takes abilities away from every file system.
class AbilitySeam : public TestSeam {
 public:
  explicit AbilitySeam(std::set<FsAbility> taken) : taken_(std::move(taken)) {
    InstallTestSeam(this);
  }
  ~AbilitySeam() override { InstallTestSeam(nullptr); }
  bool Offers(FsAbility ability) override { return taken_.count(ability) == 0; }

 private:
  std::set<FsAbility> taken_;
};

const struct {
  const char* what;
  std::set<FsAbility> taken;
  bool named;  // the file has its hidden name while it is written
} kAbilitiesTaken[] = {
    {"every ability", {}, false},
    {"no unnamed files", {FsAbility::UnnamedFiles}, true},
    {"no exchange rename", {FsAbility::ExchangeRename}, false},
    {"no links", {FsAbility::Links}, true},
    {"no locks", {FsAbility::Locks}, false},
    {"no /proc", {FsAbility::ProcFiles}, false},
    {"no links by descriptor, named through /proc", {FsAbility::DescriptorLinks}, false},
    {"no links by descriptor, no /proc", {FsAbility::DescriptorLinks, FsAbility::ProcFiles}, true},
    {"no mode changes", {FsAbility::ModeChanges}, false},
};

// The names in the folder that start with prefix.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// A safe file takes the target's name in one step, with whatever abilities the file
// system has. Whatever stood there, a link included, is replaced and never followed; the
// new file gets the mode the umask gives, but no more than the file it was made from
// gives others, always with the owner's read and write bits; owner-only when asked. Until
// it is put in place it has no name, or a hidden one, and a discarded one leaves nothing.
TEST_F(FileIoTest, SafeFileTakesTheNameInOneStepWithoutFollowingALink) {
  const std::string victim = Path("victim.ZCN");
  const std::string target = Path("A2_xx_SAT.ZCN");
  const struct {
    const char* what;
    mode_t mask;
    mode_t mode;
    bool link;
    mode_t sourceMode;  // 0: no file to take the mode from
    bool ownerOnly;
  } cases[] = {
      {"umask 022 over nothing", 022, 0644, false, 0, false},
      {"umask 022 over a link", 022, 0644, true, 0, false},
      {"umask 0222", 0222, 0644, false, 0, false},
      {"umask 0777", 0777, 0600, false, 0, false},
      {"umask 022, a source of the owner's alone", 022, 0600, false, 0600, false},
      {"umask 022, a source the group may read", 022, 0640, false, 0640, false},
      {"umask 000, a source all may read", 000, 0644, false, 0644, false},
      {"umask 077, a source all may read", 077, 0600, false, 0644, false},
      {"umask 022, a read-only private source", 022, 0600, false, 0400, false},
      {"umask 000, a source all may read, owner-only", 000, 0600, true, 0644, true},
  };
  const std::string source = Path("source.ZCN");
  const Folder folder = Folder::Of(target);
  ASSERT_TRUE(folder.IsOpen());
  for (const auto& abilities : kAbilitiesTaken) {
    const AbilitySeam seam(abilities.taken);
    for (const auto& c : cases) {
      // Without /proc the mask can only be the one the program started with.
      if (abilities.taken.count(FsAbility::ProcFiles) != 0 && c.mask != kStartingMask) continue;
      SCOPED_TRACE(std::string(abilities.what) + ", " + c.what);
      Put(victim, "the user's other file");
      std::filesystem::remove(target);
      if (c.link) std::filesystem::create_symlink(victim, target);
      const mode_t previous = ::umask(c.mask);
      SafeFile file(folder, "A2_xx_SAT.ZCN");
      ASSERT_TRUE(file.Create());
      EXPECT_EQ(file.HiddenPath().rfind(Path(".A2_xx_SAT.ZCN."), 0), 0u) << file.HiddenPath();
      // Without unnamed files, the file is there under its hidden name while written.
      EXPECT_EQ(std::filesystem::exists(file.HiddenPath()), abilities.named);
      ASSERT_EQ(FileWrite(file.Handle(), "new", 3), 3);
      EXPECT_TRUE(file.Flush());
      THandle like = -1;
      if (c.sourceMode != 0) {
        std::filesystem::remove(source);
        Put(source, "the source");
        ASSERT_EQ(::chmod(source.c_str(), c.sourceMode), 0);
        like = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(like, 0);
      }
      EXPECT_TRUE(file.PutInPlace(like, c.ownerOnly));
      if (like >= 0) ::close(like);
      EXPECT_TRUE(folder.Flush());
      ::umask(previous);

      struct stat st {};
      ASSERT_EQ(::lstat(target.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      // Where modes cannot be set the file keeps the mode it was created with.
      const mode_t created = 0600 & ~c.mask;
      const bool modesHeld = abilities.taken.count(FsAbility::ModeChanges) == 0;
      EXPECT_EQ(st.st_mode & 07777, modesHeld ? c.mode : created);
      EXPECT_EQ(Bytes(target), "new");
      EXPECT_EQ(Bytes(victim), "the user's other file");
      EXPECT_FALSE(std::filesystem::exists(file.HiddenPath()));
    }

    // Discarded, written or not, the file leaves nothing behind and the older file stays.
    SafeFile discarded(folder, "A2_xx_SAT.ZCN");
    ASSERT_TRUE(discarded.Create());
    ASSERT_EQ(FileWrite(discarded.Handle(), "part", 4), 4);
    discarded.Discard();
    EXPECT_EQ(Bytes(target), "new");
    EXPECT_EQ(NamesStartingWith(Path(""), ".A2_xx_"), std::vector<std::string>{});
  }

  // A directory at the name could never be replaced: the create fails at once.
  std::filesystem::remove(target);
  std::filesystem::create_directory(target);
  SafeFile file(folder, "A2_xx_SAT.ZCN");
  EXPECT_FALSE(file.Create());
  EXPECT_LT(file.Handle(), 0);
}

TEST_F(FileIoTest, FileStreamRaisesWhenTheFileCannotBeHad) {
  EXPECT_THROW({ TFileStream stream(Path("missing.tmp"), fmOpenReadWrite); }, EFOpenError);
  EXPECT_THROW({ TFileStream stream(Path("no-such-dir/ser.tmp"), fmCreate); }, EFCreateError);
}

}  // namespace
