// The conversion on Windows, through the core with a recording host and through
// zcn-convert.exe as a user runs it: the same target to the byte, checked by the target
// checker, beside a source with a name in another script; an older target replaced in one
// step or, when it may not be, kept; and nothing left behind, neither a hidden target nor
// a temporary file in the current directory.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "channel/ConversionState.h"
#include "channel/SourceCheck.h"
#include "convert/ConversionPipeline.h"
#include "support/ChannelFixture.h"
#include "support/FileBytes.h"
#include "support/RecordingHost.h"
#include "support/TargetCheck.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// "κανάλι" (channel), so that the names reach Windows only if they are taken as UTF-8.
const std::string kGreek = "\xCE\xBA\xCE\xB1\xCE\xBD\xCE\xAC\xCE\xBB\xCE\xB9";

std::string Utf8(const fs::path& path) {
  const auto text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

Lines ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Lines lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct Outcome {
  DWORD status = 0;
  Lines out;
  Lines err;
};

class WindowsConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() /
           fs::u8path("zcn-" + std::to_string(GetTickCount64()) + "-" + test + "-" + kGreek);
    work_ = dir_ / "work";
    fs::create_directories(work_);
  }
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(dir_);
  }

  // Runs zcn-convert.exe, which stands beside this test, in the work folder with its
  // output going to two files; the arguments reach it in UTF-16, as from a shell.
  Outcome Run(const std::vector<std::string>& arguments) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path program = fs::path(self).parent_path() / "zcn-convert.exe";
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    for (const std::string& argument : arguments) {
      commandLine += L" \"" + fs::u8path(argument).wstring() + L"\"";
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const fs::path outPath = dir_ / "out";
    const fs::path errPath = dir_ / "err";
    const HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    Outcome outcome;
    outcome.status = 255;
    if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                       work_.c_str(), &startup, &process)) {
      WaitForSingleObject(process.hProcess, INFINITE);
      GetExitCodeProcess(process.hProcess, &outcome.status);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    outcome.out = ReadLines(outPath);
    outcome.err = ReadLines(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return outcome;
  }

  fs::path dir_;
  fs::path work_;
};

// The conversion through the core in this process, as the window and the console program
// run it; the host's boxes, and the target's bytes.
Bytes ConvertInProcess(const fs::path& source, const fs::path& target, Lines& boxes) {
  ConversionState state;
  fixture::RecordingHost host;
  std::string openDir;
  CheckSourceFile(state, host, Utf8(source), openDir);
  host.busy = 1;
  if (state.SourceHeld()) RunConversion(state, host);
  boxes = host.boxes;
  return ReadFileBytes(target);
}

TEST_F(WindowsConversionTest, TheCoreAndTheProgramWriteTheSameTargetOverAnOlderOne) {
  const fixture::ChannelFixture made =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(300000, 4));
  const Bytes source = made.Build();
  const std::string name = kGreek + ".zcn";
  const fs::path sourcePath = dir_ / fs::u8path(name);
  const fs::path targetPath = dir_ / fs::u8path("A2_xx_" + name);
  WriteFileBytes(sourcePath, source);
  WriteFileBytes(targetPath, {'o', 'l', 'd'});

  Lines boxes;
  const Bytes expected = ConvertInProcess(sourcePath, targetPath, boxes);
  EXPECT_EQ(boxes, Lines{"Success: A2_xx_" + name + " Created"});
  EXPECT_EQ(fixture::TargetProblem(expected, made), "");
  EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"A2_xx_" + name, "work", name}));

  // Named as a Windows user names it, with backslashes.
  WriteFileBytes(targetPath, {'o', 'l', 'd'});
  const auto native = sourcePath.u8string();
  const Outcome run = Run({std::string(native.begin(), native.end())});
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.err, Lines{"Success: A2_xx_" + name + " Created"});
  EXPECT_TRUE(ReadFileBytes(targetPath) == expected) << "the program wrote another target";
  EXPECT_EQ(ReadFileBytes(sourcePath), source);
  EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"A2_xx_" + name, "work", name}));
  EXPECT_TRUE(FolderNames(work_).empty()) << "a temporary file was left in the current directory";
}

// An older target that may not be replaced (read-only, or held open by another program)
// stays as it was, and the run fails with the window's box.
TEST_F(WindowsConversionTest, AnOlderTargetThatMayNotBeReplacedIsKept) {
  const fs::path sourcePath = dir_ / "sat.zcn";
  const fs::path targetPath = dir_ / "A2_xx_sat.zcn";
  WriteFileBytes(sourcePath, fixture::ChannelFixture().Build());
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "held");
    WriteFileBytes(targetPath, {'o', 'l', 'd'});
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (readOnly) {
      SetFileAttributesW(targetPath.c_str(), FILE_ATTRIBUTE_READONLY);
    } else {
      holder = CreateFileW(targetPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    const Outcome run = Run({Utf8(sourcePath)});
    CloseHandle(holder);
    SetFileAttributesW(targetPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.err, Lines{"Error: Level[9] : Couldn't create New ZCN File."});
    EXPECT_EQ(ReadFileBytes(targetPath), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"A2_xx_sat.zcn", "sat.zcn", "work"}));
    EXPECT_TRUE(FolderNames(work_).empty());
  }
}

TEST_F(WindowsConversionTest, ASourceHeldByAnotherProgramIsNotOpened) {
  const fs::path sourcePath = dir_ / "sat.zcn";
  WriteFileBytes(sourcePath, fixture::ChannelFixture().Build());
  const HANDLE holder = CreateFileW(sourcePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Outcome run = Run({Utf8(sourcePath)});
  CloseHandle(holder);
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err, Lines{"File Error: Error[1] : Couldn't open ZARVO channel file."});
  EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"sat.zcn", "work"}));
}

}  // namespace
