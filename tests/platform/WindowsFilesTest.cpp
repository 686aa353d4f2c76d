// The file layer's contracts as Windows keeps them: opens are unshared against every other
// open, creates are exclusive and go through no link, read-only files stay as they are,
// UTF-8 names reach Windows as the same UTF-16 names, also beyond MAX_PATH, and the safe
// target replaces an older one in one step or leaves it and nothing else. The state of
// the disk is checked with the Win32 API directly, not with the code under test.

#include <aclapi.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>
#undef DeleteFile  // windows.h's name for DeleteFileA; the file layer's own is meant here

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/files/Folder.h"
#include "platform/files/SafeFile.h"
#include "platform/files/TTemporaryFileStream.h"
#include "platform/files/TerminationCleanup.h"

using namespace platform;

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &narrow[0], n,
                      nullptr, nullptr);
  return narrow;
}

// The long form of a path in the scratch folder, as the test itself reaches it.
std::wstring Long(const std::string& path) {
  std::wstring wide = Wide(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return L"\\\\?\\" + wide;
}

void Put(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

// The file's bytes, or "<none>" when it cannot be read.
std::string Get(const std::string& path) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  std::string bytes;
  char block[4096];
  DWORD n = 0;
  while (ReadFile(file, block, sizeof block, &n, nullptr) && n > 0) bytes.append(block, n);
  CloseHandle(file);
  return bytes;
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetReadOnly(const std::string& path, bool readOnly) {
  SetFileAttributesW(Long(path).c_str(),
                     readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

// The names in a folder, hidden ones included.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((Long(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(Narrow(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                          (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
      if (folder) {
        RemoveTree(child);
      } else if (!DeleteFileW(child.c_str())) {
        RemoveDirectoryW(child.c_str());  // a link to a folder
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

// True when the list lets the user running the test, or the system, and no one else
// change or remove the file. (Wine adds read access for everyone from the file's Unix
// mode to any list set after the file was made; Windows keeps the list as it was set.)
bool OnlyUserMayChange(PACL list) {
  if (list == nullptr || list->AceCount == 0) return false;
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  std::vector<BYTE> user(256);
  DWORD size = 0;
  const bool known = GetTokenInformation(token, TokenUser, user.data(), 256, &size);
  CloseHandle(token);
  if (!known) return false;
  const PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  BYTE system[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof system;
  CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &systemSize);
  constexpr DWORD kChanges = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) return false;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const PSID sid = &allowed->SidStart;
    if (!EqualSid(sid, userSid) && !EqualSid(sid, system) && (allowed->Mask & kChanges) != 0) {
      return false;
    }
  }
  return true;
}

// Symbolic links need a privilege that Windows gives only to some users, and Wine makes
// Unix links that it does not show as reparse points; where a link cannot be made and
// seen as one, the tests of links are skipped.
bool MakeLink(const std::string& link, const std::string& target) {
  if (!CreateSymbolicLinkW(Long(link).c_str(), Long(target).c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(Long(link).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return true;
  }
  DeleteFileW(Long(link).c_str());
  return false;
}

class WindowsFilesTest : public testing::Test {
 protected:
  // One folder per test and run; a death test's child runs the test again in a process of
  // its own, and must find the same folder, so the run is named once in the environment.
  void SetUp() override {
    wchar_t run[64] = {};
    if (GetEnvironmentVariableW(L"ZCN_TEST_RUN", run, 64) == 0) {
      // Wine gives every process of a fresh start the same number; the clock tells runs apart.
      const std::wstring name =
          std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
      SetEnvironmentVariableW(L"ZCN_TEST_RUN", name.c_str());
      GetEnvironmentVariableW(L"ZCN_TEST_RUN", run, 64);
    }
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    std::wstring base = temp;
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    dir_ = Narrow(base) + "\\zcn-test-" + Narrow(run) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(CreateDirectoryW(Long(dir_).c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override { RemoveTree(Long(dir_)); }

  // A path in the scratch folder, written with '/' as the core writes paths.
  std::string Path(const std::string& name) const {
    std::string path = dir_ + "/" + name;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path;
  }

  std::string dir_;
};

TEST_F(WindowsFilesTest, AnOpenFileIsHeldAgainstEveryOtherOpen) {
  const std::string path = Path("SAT.ZCN");
  Put(path, "channels");
  const THandle held = FileOpen(path, fmOpenRead);
  ASSERT_GE(held, 0);
  EXPECT_LT(FileOpen(path, fmOpenRead), 0) << "a second open in the same process";
  const HANDLE other = CreateFileW(Long(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "an open that shares everything";
  EXPECT_LT(FileCreate(path), 0) << "a create over a held file";
  EXPECT_FALSE(DeleteFile(path));
  EXPECT_EQ(Get(path), "<none>");  // still held: not even readable
  FileClose(held);
  EXPECT_EQ(Get(path), "channels") << "a create must never empty a held file";

  const THandle again = FileOpen(path, fmOpenReadWrite);
  EXPECT_GE(again, 0) << "free again once closed";
  FileClose(again);
}

TEST_F(WindowsFilesTest, TransfersAndSeeksMoveWholeCountsWith64BitPositions) {
  const std::string path = Path("data.bin");
  const THandle file = FileCreate(path);
  ASSERT_GE(file, 0);
  EXPECT_EQ(FileWrite(file, "0123456789", 10), 10);
  constexpr int64_t kBeyond4GiB = (int64_t{1} << 32) + 7;
  EXPECT_EQ(FileSeek(file, kBeyond4GiB, soFromBeginning), kBeyond4GiB);
  EXPECT_EQ(FileSeek(file, 3, soFromBeginning), 3);
  char bytes[16] = {};
  EXPECT_EQ(FileRead(file, bytes, 16), 7) << "the end of the file comes first";
  EXPECT_EQ(std::string(bytes, 7), "3456789");
  EXPECT_EQ(FileSeek(file, -2, soFromEnd), 8);
  EXPECT_EQ(FileSeek(file, -20, soFromCurrent), -1);
  FileClose(file);
}

TEST_F(WindowsFilesTest, CreateReplacesAnOwnFileAndIsOwnerOnly) {
  const std::string path = Path("ser.tmp");
  Put(path, "left from an earlier run");
  const THandle file = FileCreate(path);
  ASSERT_GE(file, 0);
  EXPECT_EQ(FileSeek(file, 0, soFromEnd), 0) << "a new, empty file";

  // Owner-only: the list lets no one but the user change the file.
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(
      GetSecurityInfo(reinterpret_cast<HANDLE>(_get_osfhandle(file)), SE_FILE_OBJECT,
                      DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr, &descriptor),
      static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(OnlyUserMayChange(list));
  LocalFree(descriptor);
  FileClose(file);
  EXPECT_EQ(Get(path), "");
}

TEST_F(WindowsFilesTest, CreateRemovesALinkAndNeverWritesThroughIt) {
  const std::string victim = Path("victim.txt");
  Put(victim, "someone else's");
  const std::string link = Path("comp_ser.tmp");
  if (!MakeLink(link, victim)) GTEST_SKIP() << "no symbolic links for this user";
  const THandle file = FileCreate(link);
  ASSERT_GE(file, 0);
  EXPECT_EQ(FileWrite(file, "ours", 4), 4);
  FileClose(file);
  EXPECT_EQ(Get(victim), "someone else's");
  EXPECT_EQ(GetFileAttributesW(Long(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(Get(link), "ours");
}

TEST_F(WindowsFilesTest, ReadOnlyFilesAreRefusedEveryChange) {
  const std::string path = Path("SAT.ZCN");
  Put(path, "kept");
  SetReadOnly(path, true);
  const THandle reading = FileOpen(path, fmOpenRead);
  EXPECT_GE(reading, 0) << "reading is allowed";
  FileClose(reading);
  EXPECT_LT(FileOpen(path, fmOpenReadWrite), 0);
  EXPECT_LT(FileOpen(path, fmOpenWrite), 0);
  EXPECT_LT(FileCreate(path), 0);
  EXPECT_FALSE(DeleteFile(path));
  const Folder folder = Folder::Of(path);
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_FALSE(folder.MayReplace("SAT.ZCN"));
  EXPECT_TRUE(folder.MayReplace("absent.zcn"));
  SetReadOnly(path, false);
  EXPECT_EQ(Get(path), "kept");
  EXPECT_TRUE(DeleteFile(path));
  EXPECT_FALSE(Exists(path));
}

// Names in other scripts, both separators, and paths far beyond MAX_PATH (260): each
// reaches Windows as the same name in UTF-16.
TEST_F(WindowsFilesTest, Utf8NamesAndLongPathsReachTheSameFiles) {
  const std::string greek = "\xCE\xBA\xCE\xB1\xCE\xBD\xCE\xAC\xCE\xBB\xCE\xB9\xCE\xB1";  // κανάλια
  const std::string japanese = "\xE3\x83\x81\xE3\x83\xA3\xE3\x83\xB3\xE3\x83\x8D\xE3\x83\xAB";
  std::string deep = Path(std::string(120, 'd'));
  ASSERT_TRUE(CreateDirectoryW(Long(deep).c_str(), nullptr));
  deep += "/" + std::string(120, 'e');
  ASSERT_TRUE(CreateDirectoryW(Long(deep).c_str(), nullptr));
  const std::string names[] = {
      Path(greek + ".zcn"),
      Path(japanese + " " + greek + ".ZCN"),
      deep + "/" + std::string(100, 'f') + ".zcn",
      deep + "/" + japanese + ".zcn",
  };
  EXPECT_GT(names[2].size(), static_cast<size_t>(MAX_PATH));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const THandle file = FileCreate(name);
    ASSERT_GE(file, 0);
    EXPECT_EQ(FileWrite(file, "bytes", 5), 5);
    FileClose(file);
    EXPECT_EQ(Get(name), "bytes") << "the same name in UTF-16";
    EXPECT_TRUE(FileExists(name));
    std::string backslashed = name;
    for (char& c : backslashed) {
      if (c == '/') c = '\\';
    }
    const THandle again = FileOpen(backslashed, fmOpenReadWrite);
    EXPECT_GE(again, 0);
    FileClose(again);
    EXPECT_TRUE(DeleteFile(name));
    EXPECT_FALSE(Exists(name));
  }
  EXPECT_TRUE(Names(dir_).count(std::string(120, 'd')));
}

TEST_F(WindowsFilesTest, ATemporaryFileIsHeldAndGoesWithItsStream) {
  const std::string path = Path("comp_ser.tmp");
  {
    TTemporaryFileStream stream(path);
    stream.WriteBuffer("compressed", 10);
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(Get(path), "<none>") << "held unshared";
  }
  EXPECT_FALSE(Exists(path));
}

// The folder of a source found through its own name, or through a link to it.
TEST_F(WindowsFilesTest, TheHeldSourceFindsItsFolder) {
  const std::string path = Path("SAT.ZCN");
  Put(path, "channels");
  const THandle file = FileOpen(path, fmOpenReadWrite);
  ASSERT_GE(file, 0);
  bool throughLink = true;
  const Folder folder = Folder::Holding(path, file, throughLink);
  EXPECT_TRUE(folder.IsOpen());
  EXPECT_FALSE(throughLink);
  EXPECT_TRUE(folder.OwnedByUser());
  EXPECT_TRUE(folder.FileExists("SAT.ZCN"));
  EXPECT_FALSE(folder.FileExists("absent.zcn"));
  EXPECT_FALSE(Folder::Holding(Path("absent.zcn"), file, throughLink).IsOpen());
  if (MakeLink(Path("link.zcn"), path)) {
    EXPECT_TRUE(Folder::Holding(Path("link.zcn"), file, throughLink).IsOpen());
    EXPECT_TRUE(throughLink);
  }
  FileClose(file);
}

class SafeFileOnWindowsTest : public WindowsFilesTest {
 protected:
  // Writes a new target beside an older one and stops before it is put in place.
  void WriteNewTarget(SafeFile& target, const std::string& bytes) {
    ASSERT_TRUE(target.Create());
    ASSERT_EQ(FileWrite(target.Handle(), bytes.data(), static_cast<int32_t>(bytes.size())),
              static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(target.Flush());
  }
};

TEST_F(SafeFileOnWindowsTest, PutInPlaceReplacesTheOlderTargetInOneStep) {
  const std::string older = Path("A2_xx_SAT.ZCN");
  Put(older, "older target");
  const Folder folder = Folder::Of(older);
  ASSERT_TRUE(folder.IsOpen());
  for (const bool ownerOnly : {false, true}) {
    SCOPED_TRACE(ownerOnly ? "owner only" : "as its folder hands down");
    Put(older, "older target");
    SafeFile target(folder, "A2_xx_SAT.ZCN");
    WriteNewTarget(target, "new target");
    // While it is written it stands under a hidden name beside the older target.
    const std::string hidden = target.HiddenPath();
    EXPECT_EQ(hidden.rfind(Path(".A2_xx_SAT.ZCN."), 0), 0u) << hidden;
    EXPECT_NE(GetFileAttributesW(Long(hidden).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Get(older), "older target");

    ASSERT_TRUE(target.PutInPlace(-1, ownerOnly));
    EXPECT_EQ(GetFileAttributesW(Long(older).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Names(dir_), std::set<std::string>{"A2_xx_SAT.ZCN"});
    if (ownerOnly) {
      PACL list = nullptr;
      PSECURITY_DESCRIPTOR descriptor = nullptr;
      ASSERT_EQ(
          GetNamedSecurityInfoW(Long(older).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, &list, nullptr, &descriptor),
          static_cast<DWORD>(ERROR_SUCCESS));
      EXPECT_TRUE(OnlyUserMayChange(list));
      LocalFree(descriptor);
    }
    target.Discard();
    EXPECT_EQ(Get(older), "new target") << "a file put in place stays";
  }
}

// Every way a target can end without being put in place leaves the older one as it was,
// and no hidden file.
TEST_F(SafeFileOnWindowsTest, AFailedOrDiscardedTargetLeavesTheOlderOneAndNoHiddenFile) {
  enum Blocker { None, ReadOnly, Held, Folder_ };
  const struct {
    const char* name;
    Blocker blocker;
  } rows[] = {{"discarded", None},
              {"read-only target", ReadOnly},
              {"held target", Held},
              {"folder at the name", Folder_}};
  const std::string older = Path("A2_xx_SAT.ZCN");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.blocker == Folder_) {
      ASSERT_TRUE(CreateDirectoryW(Long(older).c_str(), nullptr));
    } else {
      Put(older, "older target");
    }
    if (row.blocker == ReadOnly) SetReadOnly(older, true);
    THandle holder = -1;
    if (row.blocker == Held) holder = FileOpen(older, fmOpenRead);
    {
      const Folder folder = Folder::Of(older);
      SafeFile target(folder, "A2_xx_SAT.ZCN");
      if (row.blocker == Folder_) {
        EXPECT_FALSE(target.Create()) << "no file could ever be put there";
      } else {
        WriteNewTarget(target, "new target");
        if (row.blocker != None) {
          EXPECT_FALSE(target.PutInPlace(-1, false));
        }
        target.Discard();
      }
    }
    FileClose(holder);
    if (row.blocker == Folder_) {
      EXPECT_TRUE(RemoveDirectoryW(Long(older).c_str()));
    } else {
      SetReadOnly(older, false);
      EXPECT_EQ(Get(older), "older target");
      EXPECT_EQ(Names(dir_), std::set<std::string>{"A2_xx_SAT.ZCN"});
      DeleteFileW(Long(older).c_str());
    }
  }
}

TEST_F(SafeFileOnWindowsTest, ALinkAtTheNameIsReplacedNeverFollowed) {
  const std::string victim = Path("victim.zcn");
  Put(victim, "someone else's");
  const std::string name = Path("A2_xx_SAT.ZCN");
  if (!MakeLink(name, victim)) GTEST_SKIP() << "no symbolic links for this user";
  const Folder folder = Folder::Of(name);
  SafeFile target(folder, "A2_xx_SAT.ZCN");
  WriteNewTarget(target, "new target");
  ASSERT_TRUE(target.PutInPlace(-1, false));
  EXPECT_EQ(Get(victim), "someone else's");
  EXPECT_EQ(GetFileAttributesW(Long(name).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(Get(name), "new target");
}

// Makes the files of a run in a process of its own: a temporary file and a hidden target
// beside an older one, held open. Ends that process with status 1 when it cannot.
void MakeTheFilesOfARun(const std::string& temporary, const std::string& older) {
  static Folder folder;
  folder = Folder::Of(older);
  static SafeFile target(folder, "A2_xx_SAT.ZCN");
  if (FileCreate(temporary) < 0 || !target.Create() || !Exists(target.HiddenPath())) {
    std::_Exit(1);
  }
}

// Windows' own handler of Ctrl+C ends a process with STATUS_CONTROL_C_EXIT; Wine's with 0.
bool EndedByCtrlC(int status) {
  return status == static_cast<int>(STATUS_CONTROL_C_EXIT) || status == 0;
}

// The end of the process removes the files the program holds unshared, through its own
// handles, and nothing else: at Ctrl+C, and on an end that comes without an event. The
// process that made them ends without closing them.
TEST_F(WindowsFilesTest, AnEndOfTheProcessRemovesTheFilesItCreated) {
  const std::string temporary = Path("ser.tmp");
  const std::string older = Path("A2_xx_SAT.ZCN");
  Put(older, "older target");

  EXPECT_EXIT(
      {
        // A console of its own, so that Ctrl+C reaches this process alone.
        FreeConsole();
        AllocConsole();
        InstallTerminationCleanup();
        MakeTheFilesOfARun(temporary, older);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        Sleep(10000);
        std::_Exit(2);  // Ctrl+C should have ended it by now
      },
      EndedByCtrlC, "");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"A2_xx_SAT.ZCN"}) << "at Ctrl+C";

  EXPECT_EXIT(
      {
        // Files made and deleted before, more than a run ever holds, leave nothing behind
        // that would crowd out the run's own.
        for (int earlier = 0; earlier < 12; ++earlier) {
          FileClose(FileCreate(Path("earlier.tmp")));
          if (!DeleteFile(Path("earlier.tmp"))) std::_Exit(4);
        }
        MakeTheFilesOfARun(temporary, older);
        RemoveRegisteredFilesNow();
        if (FileCreate(Path("late.tmp")) >= 0) std::_Exit(2);  // no create once ending
        std::_Exit(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"A2_xx_SAT.ZCN"}) << "without an event";
  EXPECT_EQ(Get(older), "older target");
}

}  // namespace
