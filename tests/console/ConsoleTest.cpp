// zcn-convert run as a user runs it: its outcomes, texts and exit statuses are the
// window's, its targets are the bytes the same conversion makes in process, and an end
// by a signal leaves nothing behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channel/ConversionState.h"
#include "channel/SourceCheck.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleOptions.h"
#include "console/FileConversion.h"
#include "convert/ConversionPipeline.h"
#include "support/ChannelFixture.h"
#include "support/FileBytes.h"
#include "support/RecordingHost.h"
#include "support/TargetCheck.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Set by main from the command line: the program under test.
std::string program;

// The three lines a successfully opened source prints on standard output; every expected output
// that gets past opening starts with them.
const Lines kOpened = {"Service DataBase : OK", "Source File successfully Opened.",
                       "You can proceed."};
// The four lines that follow a full conversion; when the new file cannot be created, only the
// first three appear.
const Lines kConverted = {"Compressing the service file",
                          "Compression of the Service DataBase Finished",
                          "Creating the New A2.xx ZARVO Channel File",
                          "The New ZARVO Channel File Successfully Created."};

// Takes its first list by value, so it extends and returns a copy and leaves both arguments as
// they were; nesting calls builds the output expected of several files.
Lines Join(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// getline drops each newline; a file that cannot be opened fails on the first read and gives an
// empty list.
Lines ReadLines(const fs::path& path) {
  std::ifstream in(path);
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Outcome {
  int status = -1;  // exit status, or -signal when a signal ended it
  Lines out;
  Lines err;
};

// Each test gets its own folder from mkdtemp. The program runs in its "work" subfolder while
// sources, targets and captured output sit in the folder above, so a test can check that the
// program leaves nothing in its current directory.
class ConsoleProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zcn-convert-test.XXXXXX";
    // mkdtemp fills in the XXXXXX in place, which is why the template is a writable array; on
    // failure the ASSERT ends SetUp before any path is used.
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    work_ = dir_ / "work";
    fs::create_directory(work_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the program in the work folder with its output going to two files.
  pid_t Start(const std::vector<std::string>& arguments) {
    // The parent returns the child's pid without waiting, so a test can signal the run while it
    // works; Wait collects it.
    const pid_t child = fork();
    if (child == 0) {
      // Status 127 from the child means it could not enter the work folder or could not exec the
      // program.
      if (chdir(work_.c_str()) != 0) _exit(127);
      // Both files are truncated on each start so Wait reads only this run's lines; they sit
      // outside "work", which is why folder listings of dir_ include "err" and "out".
      const int out = open((dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open((dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // After dup2, the program's descriptors 1 and 2 write to those files.
      dup2(out, 1);
      dup2(err, 2);
      // execv takes non-const char pointers, and the program path also serves as argv[0]; the list
      // ends with a null pointer.
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // _exit ends the forked copy without running the test process's exit handlers or flushing
      // its inherited stdio buffers.
      _exit(127);
    }
    return child;
  }

  Outcome Wait(pid_t child) {
    int raw = 0;
    waitpid(child, &raw, 0);
    Outcome run;
    // A run ended by a signal gives the negated signal number, so SIGTERM (15) gives -15; a normal
    // exit gives its status unchanged.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    run.out = ReadLines(dir_ / "out");
    run.err = ReadLines(dir_ / "err");
    return run;
  }

  // Runs the program to its end; only the signal test uses Start and Wait apart.
  Outcome Convert(const std::vector<std::string>& arguments) { return Wait(Start(arguments)); }

  fs::path dir_;
  fs::path work_;
};

// The same conversion in this process, through the layers the window runs it with: what
// the console program must write, byte for byte.
Bytes ConvertInProcess(const fs::path& source) {
  // Opens the source with the same check the window runs, then converts it, printing the recorded
  // message boxes if the conversion fails.
  ConversionState state;
  fixture::RecordingHost host;
  std::string openDir;
  CheckSourceFile(state, host, source.string(), openDir);
  host.busy = 1;
  EXPECT_TRUE(RunConversion(state, host)) << testing::PrintToString(host.boxes);
  // The target goes beside the source with "A2_xx_" before its name: "sat.zcn" gives
  // "A2_xx_sat.zcn".
  const fs::path target = source.parent_path() / ("A2_xx_" + source.filename().string());
  Bytes bytes = ReadFileBytes(target);
  // Removed so the console run must create the target itself and the folder listings see only its
  // file.
  fs::remove(target);
  return bytes;
}

TEST(ConsoleOptionsTest, ReadsTheCommandLine) {
  using Action = ConsoleOptions::Action;
  struct Row {
    std::vector<std::string> arguments;
    Action action;
    bool quiet;
    std::vector<std::string> files;
  };
  // Options may follow files, "--" makes every later argument a file, --help wins while files are
  // still collected, a lone --quiet is a usage error that still sets quiet, and an unknown option
  // leaves no files.
  const Row rows[] = {
      {{"a.zcn"}, Action::Convert, false, {"a.zcn"}},
      {{"--quiet", "a.zcn", "b.zcn"}, Action::Convert, true, {"a.zcn", "b.zcn"}},
      {{"a.zcn", "-q"}, Action::Convert, true, {"a.zcn"}},
      {{"--", "--quiet", "-"}, Action::Convert, false, {"--quiet", "-"}},
      {{"a.zcn", "--help"}, Action::Help, false, {"a.zcn"}},
      {{"-v"}, Action::Version, false, {}},
      {{}, Action::UsageError, false, {}},
      {{"--quiet"}, Action::UsageError, true, {}},
      {{"--bogus", "a.zcn"}, Action::UsageError, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const ConsoleOptions options = ReadConsoleOptions(row.arguments);
    EXPECT_EQ(options.action, row.action);
    EXPECT_EQ(options.quiet, row.quiet);
    EXPECT_EQ(options.files, row.files);
  }
}

// A terminal acts on control characters, and a file name may hold them: what the program
// prints shows them as escapes, and leaves every other character as it is.
TEST(ConsolePrintingTest, ControlCharactersAreShownAsEscapes) {
  struct Row {
    std::string text;
    std::string shown;
  };
  // Control bytes, DEL and each byte of the two-byte UTF-8 form of U+009B become lowercase \xHH
  // escapes; other UTF-8 text, U+00A0 included, passes unchanged.
  const Row rows[] = {
      {"A2_xx_sat.zcn Created", "A2_xx_sat.zcn Created"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"tab\tnew\nline\r", "tab\\x09new\\x0aline\\x0d"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},  // U+009B, the one-character CSI
      {"\xc3\xa9t\xc3\xa9 \xc2\xa0", "\xc3\xa9t\xc3\xa9 \xc2\xa0"},  // été and U+00A0 stay
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(Printable(row.text), row.shown);
  }
}

TEST_F(ConsoleProgramTest, ConvertsAValidSourceAsTheWindowDoes) {
  const fixture::ChannelFixture made =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(300000, 4));
  // WriteFile returns the bytes it wrote, kept to show afterwards that the source was not altered.
  const Bytes source = made.WriteFile((dir_ / "sat.zcn").string());
  // Computed before the console run; its own target is already gone, so the run's target is its
  // own.
  const Bytes expected = ConvertInProcess(dir_ / "sat.zcn");

  // Relative to the current directory, with a step back, as a user may type it.
  const Outcome run = Convert({"../sat.zcn"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Join(kOpened, kConverted));
  EXPECT_EQ(run.err, Lines{"Success: A2_xx_sat.zcn Created"});
  const Bytes target = ReadFileBytes(dir_ / "A2_xx_sat.zcn");
  EXPECT_EQ(fixture::TargetProblem(target, made), "");
  EXPECT_TRUE(target == expected) << "the target differs from the in-process conversion";
  EXPECT_EQ(ReadFileBytes(dir_ / "sat.zcn"), source);
  // Nothing else is left: no temporary file, no hidden target.
  EXPECT_EQ(FolderNames(dir_),
            (std::vector<std::string>{"A2_xx_sat.zcn", "err", "out", "sat.zcn", "work"}));
  EXPECT_TRUE(FolderNames(work_).empty());

  // An absolute path this time, with an older target already in place: --quiet silences standard
  // output but not the one status line, and the target is rewritten with the same bytes.
  const Outcome quiet = Convert({"--quiet", dir_ / "sat.zcn"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_TRUE(quiet.out.empty());
  EXPECT_EQ(quiet.err, Lines{"Success: A2_xx_sat.zcn Created"});
  EXPECT_EQ(ReadFileBytes(dir_ / "A2_xx_sat.zcn"), expected);
}

// Each way a source is refused gives the window's box and status lines, status 1, no
// target, and an older target as it was.
TEST_F(ConsoleProgramTest, RefusedSourcesGiveTheWindowsOutcomes) {
  struct Row {
    const char* name;
    fixture::ChannelFixture made;
    const char* file;  // the name it is written under
    Lines out;
    Lines err;
  };
  const fixture::ChannelFixture valid;
  // Refusals found while opening print nothing on standard output; the version check prints one
  // line, and a payload that ends early gets as far as compressing.
  const Row rows[] = {
      {"wrong extension", valid, "sat.dat", {}, {"Error: Level[1] : Wrong File Format."}},
      {"not a channel file",
       fixture::ChannelFixture().Corrupt(0),
       "sat.zcn",
       {},
       {"File Error: Error[2] : Wrong file format, Not a ZARVO File!"}},
      {"not of type SER",
       fixture::ChannelFixture().Corrupt(32),
       "sat.zcn",
       {},
       {"File Error: Error[3] : Wrong file format, Not a channel File!"}},
      {"wrong CRC",
       fixture::ChannelFixture().Corrupt(200),
       "sat.zcn",
       {},
       {"CRC Error: Error[4] : Wrong CRC, The file is corrupted!"}},
      {"wrong version",
       fixture::ChannelFixture().Version(0x00, 0x03),
       "sat.zcn",
       {"Wrong Service DataBase Version"},
       {"Error: Error[5] : Wrong File Format."}},
      {"payload ending early",
       fixture::ChannelFixture().Truncate(static_cast<size_t>(valid.R()) + 74),
       "sat.zcn",
       Join(kOpened, {"Compressing the service file"}),
       {"Compression Error: Error[8] : Couldn't Compress the dat file!"}},
  };
  // An "old" target is written before each row and both files are removed after it, so each row
  // starts from the same folder and shows that a refusal leaves an existing target as it was.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path source = dir_ / row.file;
    const Bytes bytes = row.made.WriteFile(source.string());
    const fs::path target = dir_ / (std::string("A2_xx_") + row.file);
    WriteFileBytes(target, {'o', 'l', 'd'});

    const Outcome run = Convert({source});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(ReadFileBytes(source), bytes);
    EXPECT_EQ(ReadFileBytes(target), (Bytes{'o', 'l', 'd'}));
    fs::remove(source);
    fs::remove(target);
  }
  // Across all the refusals, nothing was ever left in the program's working folder.
  EXPECT_TRUE(FolderNames(work_).empty());

  // A source that does not exist fails at opening with status 1.
  const Outcome missing = Convert({dir_ / "missing.zcn"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, Lines{"File Error: Error[1] : Couldn't open ZARVO channel file."});
}

TEST_F(ConsoleProgramTest, AReadOnlyOlderTargetIsKept) {
  fixture::ChannelFixture().WriteFile((dir_ / "sat.zcn").string());
  WriteFileBytes(dir_ / "A2_xx_sat.zcn", {'o', 'l', 'd'});
  // With write permission removed, creating the new target is the step that fails, after
  // compression has finished.
  fs::permissions(dir_ / "A2_xx_sat.zcn", fs::perms::owner_read | fs::perms::group_read);

  const Outcome run = Convert({dir_ / "sat.zcn"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Join(kOpened, {"Compressing the service file",
                                    "Compression of the Service DataBase Finished",
                                    "Creating the New A2.xx ZARVO Channel File"}));
  EXPECT_EQ(run.err, Lines{"Error: Level[9] : Couldn't create New ZCN File."});
  // The older target keeps its bytes, and no temporary or hidden file is left beside it.
  EXPECT_EQ(ReadFileBytes(dir_ / "A2_xx_sat.zcn"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(FolderNames(dir_),
            (std::vector<std::string>{"A2_xx_sat.zcn", "err", "out", "sat.zcn", "work"}));
}

TEST_F(ConsoleProgramTest, ANameWithControlCharactersIsPrintedEscaped) {
  const std::string name = "a\x1b[2Jb.zcn";
  fixture::ChannelFixture().WriteFile((dir_ / name).string());
  // The status line shows the escape sequence as text, while the target on disk is created under
  // the raw name.
  const Outcome run = Convert({dir_ / name});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, Lines{"Success: A2_xx_a\\x1b[2Jb.zcn Created"});
  EXPECT_TRUE(fs::exists(dir_ / ("A2_xx_" + name)));
}

// A failure that the window survives with the source still open, for another Convert,
// must not leave the console program holding one descriptor per file of a long list.
TEST_F(ConsoleProgramTest, AFileThatFailsLeavesNoDescriptorOpen) {
  fixture::ChannelFixture().WriteFile((dir_ / "sat.zcn").string());
  // A "ser.tmp" that cannot be created: the compression step raises and reports.
  fs::create_directory(work_ / "ser.tmp");
  // ConvertFile runs in this process, and "ser.tmp" is a relative name, so the working directory
  // moves to the folder holding the blocking directory; it is restored before the test ends.
  const fs::path previous = fs::current_path();
  fs::current_path(work_);
  // Counts the entries of /proc/self/fd; the iterator's own descriptor is open during each count,
  // so the two counts compare fairly.
  const auto openDescriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  // Both temporary files are opened before the first count, so they appear in both counts.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const auto before = openDescriptors();
  ConsoleHost host(out, err, false);
  // Three failing conversions in a row: a descriptor leaked by each would raise the count by at
  // least three.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ConvertFile((dir_ / "sat.zcn").string(), host));
  EXPECT_EQ(openDescriptors(), before);
  std::fclose(out);
  std::fclose(err);
  fs::current_path(previous);
  fs::remove(work_ / "ser.tmp");
}

TEST_F(ConsoleProgramTest, OneBadFileAmongSeveralLeavesTheOthersConverted) {
  const fixture::ChannelFixture first =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(5000, 1));
  const fixture::ChannelFixture second =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(7000, 2));
  first.WriteFile((dir_ / "one.zcn").string());
  fixture::ChannelFixture().Corrupt(200).WriteFile((dir_ / "bad.zcn").string());
  second.WriteFile((dir_ / "two.zcn").string());

  // Status 1 because one file failed, yet the files after it are still converted; the bad one
  // fails before opening succeeds, so it adds no standard-output lines.
  const Outcome run = Convert({dir_ / "one.zcn", dir_ / "bad.zcn", dir_ / "two.zcn"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Join(Join(Join(kOpened, kConverted), kOpened), kConverted));
  EXPECT_EQ(run.err, (Lines{"Success: A2_xx_one.zcn Created",
                            "CRC Error: Error[4] : Wrong CRC, The file is corrupted!",
                            "Success: A2_xx_two.zcn Created"}));
  EXPECT_EQ(fixture::TargetProblem(ReadFileBytes(dir_ / "A2_xx_one.zcn"), first), "");
  EXPECT_EQ(fixture::TargetProblem(ReadFileBytes(dir_ / "A2_xx_two.zcn"), second), "");
  EXPECT_FALSE(fs::exists(dir_ / "A2_xx_bad.zcn"));
}

TEST_F(ConsoleProgramTest, CommandLineStatuses) {
  struct Row {
    std::vector<std::string> arguments;
    int status;
    std::string firstOut;
    std::string firstErr;
  };
  const Row rows[] = {
      {{"--help"}, 0, "Usage: zcn-convert [--quiet] FILE...", ""},
      {{"--version"}, 0, "zcn-convert 1.0.0.0", ""},
      {{}, 2, "", "zcn-convert: no file given"},
      {{"--bogus", "a.zcn"}, 2, "", "zcn-convert: unknown option '--bogus'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const Outcome run = Convert(row.arguments);
    EXPECT_EQ(run.status, row.status);
    // Only the first line of each output is compared; an empty output is compared as an empty
    // string.
    EXPECT_EQ(run.out.empty() ? "" : run.out.front(), row.firstOut);
    EXPECT_EQ(run.err.empty() ? "" : run.err.front(), row.firstErr);
  }
}

// A signal while a large payload is compressed ends the program as the signal does, with
// the temporary files and any hidden target gone and the older target as it was.
TEST_F(ConsoleProgramTest, ASignalDuringAConversionLeavesNothingBehind) {
  // A 48 MiB payload (48 << 20 = 50331648 bytes) keeps the compressor busy long enough for the
  // signal to arrive mid-conversion.
  fixture::ChannelFixture()
      .Payload(fixture::ServicePayload(48u << 20, 9))
      .WriteFile((dir_ / "big.zcn").string());
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    // Rewritten for each signal so each pass starts from the same older target.
    WriteFileBytes(dir_ / "A2_xx_big.zcn", {'o', 'l', 'd'});
    const pid_t child = Start({dir_ / "big.zcn"});
    // Once "comp_ser.tmp" stands, the compressor is at work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(work_ / "comp_ser.tmp") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(fs::exists(work_ / "comp_ser.tmp"));
    kill(child, signal);
    const Outcome run = Wait(child);
    // A negative status means the signal itself ended the program, rather than an exit after
    // catching it.
    EXPECT_EQ(run.status, -signal);
    // The temporary files are gone from the working folder, and no hidden target remains beside
    // the source.
    EXPECT_TRUE(FolderNames(work_).empty()) << testing::PrintToString(FolderNames(work_));
    EXPECT_EQ(FolderNames(dir_),
              (std::vector<std::string>{"A2_xx_big.zcn", "big.zcn", "err", "out", "work"}));
    EXPECT_EQ(ReadFileBytes(dir_ / "A2_xx_big.zcn"), (Bytes{'o', 'l', 'd'}));
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest removes the gtest flags it knows, so exactly one argument must remain: the
  // program's path.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <zcn-convert>\n", argv[0]);
    return 2;
  }
  // Made absolute because each child enters the work folder before execv, where a relative path
  // would no longer resolve.
  program = fs::absolute(argv[1]).string();
  return RUN_ALL_TESTS();
}
