// Conversions in a folder that another local user can write, or whose files change under
// the program: whatever is planted at the names the program creates, whatever happens
// to the source after its check, the user's other files are never written through a
// link, "Success" is only ever reported for a whole, verified target, and an older target
// or the source is never lost.

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "support/ChannelFixture.h"
#include "support/TargetCheck.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

namespace fs = std::filesystem;
using platform::IoCall;
using platform::IoVerdict;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody
// Two groups the user running the tests need not belong to.
constexpr gid_t kSourceGroup = 3000;
constexpr gid_t kFolderGroup = 2000;
const std::string kVictimBytes = "the user's private key";
const char* const kSuccessLine = "The New ZARVO Channel File Successfully Created.";

enum class Outcome { Success, Quiet, CompressionError, Level10 };

struct Run {
  std::vector<ScriptedSeam::Box> boxes;
  std::vector<std::string> log;

  Outcome outcome() const {
    if (boxes.empty()) return Outcome::Quiet;
    const ScriptedSeam::Box& last = boxes.back();
    if (last.caption == "Success") return Outcome::Success;
    if (last.caption == "Compression Error") return Outcome::CompressionError;
    return Outcome::Level10;
  }
  bool reportedSuccess() const {
    return std::find(log.begin(), log.end(), kSuccessLine) != log.end();
  }
};

// A scratch folder with a source SAT.ZCN and, beside it, the user's own folder with a
// private file that an attacker would like the program to overwrite.
struct Workspace {
  QTemporaryDir temp;
  std::string dir = temp.path().toStdString();
  fixture::ChannelFixture fixture =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(20000, 9));
  std::vector<uint8_t> sourceBytes = fixture.WriteFile(Path("SAT.ZCN"));
  std::string victim = Path("home/id_key");

  Workspace() {
    fs::create_directory(Path("home"));
    std::ofstream(victim) << kVictimBytes;
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string Target() const { return Path("A2_xx_SAT.ZCN"); }

  bool LeftNothingBehind() const {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name == "ser.tmp" || name == "comp_ser.tmp" || name.rfind(".A2_xx_", 0) == 0) {
        return false;
      }
    }
    return true;
  }
  bool VictimUntouched() const {
    std::ifstream in(victim);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes == kVictimBytes && !fs::exists(victim + ".new");
  }
};

// Open on the workspace's source and, when it passes, Convert, with `rule` deciding the
// file operations. Runs in the workspace as the current directory.
Run OpenAndConvert(const Workspace& ws, ScriptedSeam::IoRule rule = {},
                   std::function<void()> beforeConvert = {}) {
  ScriptedSeam seam;
  MakeMainWindow();
  ScopedCurrentDir cwd(ws.dir);
  seam.QueueOpenAnswer(ws.Path("SAT.ZCN"));
  Form1->OpenClick(nullptr);
  if (!Form1->Convert->isEnabled()) qFatal("the source did not pass its check");
  if (beforeConvert) beforeConvert();
  seam.SetIoRule(std::move(rule));
  QTest::mouseClick(Form1->Convert, Qt::LeftButton);
  if (!WaitUntilIdle()) qFatal("the conversion did not end");
  return {seam.Boxes(), LogLines()};
}

// Changes the source behind the program's back (its lock is only advisory).
void RewriteByte(const std::string& path, std::streamoff at) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(at);
  const char old = static_cast<char>(file.get());
  file.seekp(at);
  file.put(static_cast<char>(old ^ 0x01));
}

}  // namespace

Q_DECLARE_METATYPE(Outcome)

class HostileFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { DestroyMainWindow(); }

  // A link planted at a name the program creates is replaced, never followed; a file the
  // run did not make (a hard link to the user's file, another user's file) is never
  // written into: the temporary file cannot be created and the run ends with the
  // compression box.
  void plantedAtTheNamesItCreates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<Outcome>("outcome");
    for (const char* name : {"ser.tmp", "comp_ser.tmp", "A2_xx_SAT.ZCN"}) {
      const bool target = std::string(name) == "A2_xx_SAT.ZCN";
      const QByteArray at = QByteArray(" at ") + name;
      QTest::newRow("symbolic link" + at) << name << "symlink" << Outcome::Success;
      QTest::newRow("dangling link" + at) << name << "dangling" << Outcome::Success;
      QTest::newRow("hard link" + at)
          << name << "hardlink" << (target ? Outcome::Success : Outcome::CompressionError);
      if (!target) {
        QTest::newRow("another user's file" + at) << name << "other" << Outcome::CompressionError;
      }
    }
  }

  void plantedAtTheNamesItCreates() {
    QFETCH(QString, name);
    QFETCH(QString, planted);
    QFETCH(Outcome, outcome);
    Workspace ws;
    const std::string at = ws.Path(name.toStdString());
    if (planted == "symlink") fs::create_symlink(ws.victim, at);
    if (planted == "dangling") fs::create_symlink(ws.victim + ".new", at);
    if (planted == "hardlink") fs::create_hard_link(ws.victim, at);
    if (planted == "other") {
      std::ofstream(at) << "theirs";
      ::chmod(at.c_str(), 0666);
      if (::chown(at.c_str(), kOtherUser, kOtherUser) != 0) {
        QSKIP("giving a file to another user needs root");
      }
    }

    const Run run = OpenAndConvert(ws);

    QCOMPARE(run.outcome(), outcome);
    QCOMPARE(run.reportedSuccess(), outcome == Outcome::Success);
    QVERIFY(ws.VictimUntouched());
    QVERIFY(ReadFileBytes(ws.Path("SAT.ZCN")) == ws.sourceBytes);
    if (outcome == Outcome::Success) {
      const std::string problem = fixture::TargetProblem(ReadFileBytes(ws.Target()), ws.fixture);
      QVERIFY2(problem.empty(), problem.c_str());
      QVERIFY(fs::is_regular_file(fs::symlink_status(ws.Target())));
    } else {
      QCOMPARE(run.log.back(), std::string("Compressing the service file"));
      QVERIFY(!fs::exists(fs::symlink_status(ws.Target())));
    }
    if (planted == "other") {
      QCOMPARE(ReadFileBytes(at), (std::vector<uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
    } else if (name != "A2_xx_SAT.ZCN" && planted == "hardlink") {
      QVERIFY(fs::equivalent(at, ws.victim));
    } else {
      QVERIFY(ws.LeftNothingBehind());
    }
  }

  // A source that changed after its check is never converted: before the compression
  // step reads it, that is a failed compression; while the target is written, a failed
  // creation. Either way no target, and an older one stays.
  void changedSourceIsNeverConverted_data() {
    QTest::addColumn<bool>("duringAssembly");
    QTest::addColumn<QString>("change");
    QTest::addColumn<Outcome>("outcome");
    for (const char* change : {"payload byte", "prefix byte", "truncated", "appended"}) {
      QTest::newRow((QByteArray(change) + " before Convert").constData())
          << false << change << Outcome::CompressionError;
    }
    for (const char* change : {"prefix byte", "truncated", "appended"}) {
      QTest::newRow((QByteArray(change) + " while the target is written").constData())
          << true << change << Outcome::Level10;
    }
  }

  void changedSourceIsNeverConverted() {
    QFETCH(bool, duringAssembly);
    QFETCH(QString, change);
    QFETCH(Outcome, outcome);
    Workspace ws;
    const std::vector<uint8_t> oldTarget(300, 0x5A);
    WriteFileBytes(ws.Target(), oldTarget);
    const std::string source = ws.Path("SAT.ZCN");
    const size_t size = ws.sourceBytes.size();
    const auto changeSource = [&] {
      if (change == "payload byte") RewriteByte(source, static_cast<std::streamoff>(size - 10));
      if (change == "prefix byte") RewriteByte(source, 100);
      if (change == "truncated") ::truncate(source.c_str(), static_cast<off_t>(size - 1));
      if (change == "appended") std::ofstream(source, std::ios::app) << 'x';
    };

    Run run;
    if (duringAssembly) {
      // The hidden target's create is the assembly's first file operation.
      bool changed = false;
      run = OpenAndConvert(ws, [&](IoCall call, int64_t, int) {
        if (call == IoCall::FileCreate && !changed) {
          changed = true;
          changeSource();
        }
        return IoVerdict{};
      });
    } else {
      run = OpenAndConvert(ws, {}, changeSource);
    }

    QCOMPARE(run.outcome(), outcome);
    QVERIFY(!run.reportedSuccess());
    QVERIFY(ReadFileBytes(ws.Target()) == oldTarget);
    QVERIFY(ws.LeftNothingBehind());
  }

  // Between its last write and its rename the written file is still at risk: it may be
  // changed on the disk, another user may give the hidden name to a file of theirs, or the
  // older target may become one that may not be replaced. None of it ends in "Success",
  // and the older target stays as it was.
  void meddledWithBeforeItTakesTheName_data() {
    QTest::addColumn<QString>("meddling");
    QTest::addColumn<QString>("box");
    const QString level10 = "Level[10] : Couldn't create New ZCN File.";
    QTest::newRow("a byte of the compressed payload changed") << "payload byte" << level10;
    QTest::newRow("the file's last byte changed") << "last byte" << level10;
    QTest::newRow("the hidden name given to another file") << "swap" << level10;
    QTest::newRow("the older target made read-only") << "read-only"
                                                     << "Level[9] : Couldn't create New ZCN File.";
  }

  void meddledWithBeforeItTakesTheName() {
    QFETCH(QString, meddling);
    QFETCH(QString, box);
    Workspace ws;
    const std::vector<uint8_t> oldTarget(300, 0x5A);
    WriteFileBytes(ws.Target(), oldTarget);
    const std::string intruder = ws.Path("intruder");
    const Run run = OpenAndConvert(ws, [&](IoCall call, int64_t, int) {
      // The flush follows the target's last write; the rename is asked for once the file
      // has its hidden name.
      if (call == IoCall::FileFlush && meddling.endsWith("byte")) {
        const std::string written = "/proc/self/fd/" + std::to_string(Conversion.Target->Handle());
        const auto size = static_cast<std::streamoff>(fs::file_size(written));
        RewriteByte(written, size - (meddling == "last byte" ? 1 : 20));
      }
      if (call == IoCall::FileFlush && meddling == "read-only") {
        ::chmod(ws.Target().c_str(), 0444);
      }
      if (call == IoCall::FileRename && meddling == "swap") {
        std::ofstream(intruder) << "not the user's channel list";
        fs::rename(intruder, Conversion.Target->HiddenPath());
      }
      return IoVerdict{};
    });

    QCOMPARE(run.boxes.size(), size_t{1});
    QCOMPARE(QString::fromStdString(run.boxes.back().text), box);
    QVERIFY(!run.reportedSuccess());
    QVERIFY(ReadFileBytes(ws.Target()) == oldTarget);
    QVERIFY(fs::is_regular_file(fs::symlink_status(ws.Target())));
    if (meddling != "swap") QVERIFY(ws.LeftNothingBehind());
  }

  // Under a umask that takes every write bit, the program's files stay its own to delete:
  // a first run and a second one from the same folder both succeed and leave nothing.
  void umaskWithoutWriteBits() {
    Workspace ws;
    const mode_t previous = ::umask(0222);
    const Run first = OpenAndConvert(ws);
    const Run second = OpenAndConvert(ws);
    ::umask(previous);
    QCOMPARE(first.outcome(), Outcome::Success);
    QCOMPARE(second.outcome(), Outcome::Success);
    const std::string problem = fixture::TargetProblem(ReadFileBytes(ws.Target()), ws.fixture);
    QVERIFY2(problem.empty(), problem.c_str());
    QVERIFY(ws.LeftNothingBehind());
  }

  // The target is written in the folder that held the source at Open. That folder moved
  // away afterwards, and a link to another folder of the user's put in its place, does
  // not send the target there, where it would replace the user's older file.
  void sourceFolderReplacedByALinkAfterOpen() {
    Workspace ws;
    QTemporaryDir elsewhere;
    const std::string otherTarget = elsewhere.path().toStdString() + "/A2_xx_SAT.ZCN";
    std::ofstream(otherTarget) << kVictimBytes;
    const std::string moved = ws.dir + ".moved";
    const Run run = OpenAndConvert(ws, {}, [&] {
      fs::rename(ws.dir, moved);
      fs::create_directory_symlink(elsewhere.path().toStdString(), ws.dir);
    });
    fs::remove(ws.dir);
    fs::rename(moved, ws.dir);

    QCOMPARE(run.outcome(), Outcome::Success);
    std::ifstream in(otherTarget);
    const std::string other{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    QCOMPARE(other, kVictimBytes);
    // Nothing else was made there, no hidden file either.
    QCOMPARE(std::distance(fs::directory_iterator(elsewhere.path().toStdString()),
                           fs::directory_iterator{}),
             std::ptrdiff_t{1});
    const std::string problem = fixture::TargetProblem(ReadFileBytes(ws.Target()), ws.fixture);
    QVERIFY2(problem.empty(), problem.c_str());
    QVERIFY(ws.LeftNothingBehind());
  }

  // A copy is never readable by someone who could not read the list it was made from,
  // although the umask would let others read a new file: a source that others may not
  // read, a link (planted in another user's folder, say) to the user's list in a private
  // folder, and a folder of another user's all give a target of its owner's alone. A
  // source its group may read gives a target of the same group, not the user's own group
  // or a set-group folder's, whose members may not read the source.
  void targetIsNoMoreReadableThanItsSource_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("mode");
    QTest::newRow("own folder, a source all may read") << "readable" << 0644;
    QTest::newRow("own folder, a source of the owner's alone") << "private" << 0600;
    QTest::newRow("picked through a link into a private folder") << "link" << 0600;
    QTest::newRow("a folder of another user's") << "their folder" << 0600;
    QTest::newRow("a source of another group") << "their group" << 0640;
    QTest::newRow("a source of another group in a set-group folder") << "setgid folder" << 0640;
  }

  void targetIsNoMoreReadableThanItsSource() {
    QFETCH(QString, how);
    QFETCH(int, mode);
    Workspace ws;
    const std::string source = ws.Path("SAT.ZCN");
    const bool grouped = how == "their group" || how == "setgid folder";
    QCOMPARE(::chmod(source.c_str(), how == "private" ? 0600 : grouped ? 0640 : 0644), 0);
    if (grouped && ::chown(source.c_str(), static_cast<uid_t>(-1), kSourceGroup) != 0) {
      QSKIP("giving a file to another group needs root");
    }
    if (how == "setgid folder") {
      QCOMPARE(::chown(ws.dir.c_str(), static_cast<uid_t>(-1), kFolderGroup), 0);
      QCOMPARE(::chmod(ws.dir.c_str(), 02775), 0);
    }
    if (how == "link") {
      const std::string hidden = ws.Path("home/SAT.ZCN");
      fs::rename(source, hidden);
      QCOMPARE(::chmod(ws.Path("home").c_str(), 0700), 0);
      fs::create_symlink(hidden, source);
    }
    if (how == "their folder" && ::chown(ws.dir.c_str(), kOtherUser, kOtherUser) != 0) {
      QSKIP("giving a folder to another user needs root");
    }
    const mode_t previous = ::umask(022);
    const Run run = OpenAndConvert(ws);
    ::umask(previous);
    QCOMPARE(run.outcome(), Outcome::Success);
    struct stat st {};
    QCOMPARE(::lstat(ws.Target().c_str(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 0777, static_cast<mode_t>(mode));
    if (grouped) QCOMPARE(st.st_gid, kSourceGroup);
  }
};

QTEST_MAIN(HostileFolderTest)
#include "HostileFolderTest.moc"
