// Whole conversions on real file systems, driven through the main window: FAT32, exFAT and
// NTFS (through FUSE, as a desktop mounts a stick or a disk), tmpfs, ext4, and "bare", a
// file system that offers none of the optional abilities (no mode changes, links, locks,
// unnamed files or renames with flags), as a bare network share. mount-media mounts them
// as small images; a medium that cannot be mounted here skips its rows.
//
// Each row puts either the source with an older target beside it on the medium, or the
// current directory (where the temporary files go) there, with every ability the file
// system has, and then with each one taken away by the seam. The target must be the one the
// same source gives on the scratch disk, byte for byte, and the run must leave nothing else
// behind.

#include <unistd.h>

#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/seam/TestSeam.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"
#include "tests/media/ConversionRun.h"
#include "tests/support/ChannelFixture.h"
#include "tests/support/TargetCheck.h"

using platform::FsAbility;

namespace {

namespace fs = std::filesystem;

// Where the files of a row go.
enum class Placement {
  SourceThere,      // the source and its older target on the medium, the current directory
                    // on the scratch disk
  CurrentDirThere,  // the source on the scratch disk, the current directory on the medium
  BothThere,        // both on the medium, in folders of their own
};

const char* const kMedia[] = {"fat32", "exfat", "ntfs", "tmpfs", "bare", "ext4"};

struct Ability {
  FsAbility ability;
  const char* name;
};
const Ability kAbilities[] = {
    {FsAbility::UnnamedFiles, "unnamed files"},
    {FsAbility::ExchangeRename, "exchange rename"},
    {FsAbility::ModeChanges, "mode changes"},
    {FsAbility::Links, "links"},
    {FsAbility::Locks, "locks"},
    {FsAbility::ProcFiles, "/proc"},
};

constexpr int kSmallPayload = 6 * 1024;
// Above the compressor's block of 2 MiB, so that it reads ser.tmp more than once.
constexpr int kLargePayload = 2 * 1024 * 1024 + 300 * 1024;

fixture::ChannelFixture Fixture(int payloadSize) {
  fixture::ChannelFixture made;
  made.Payload(fixture::ServicePayload(static_cast<size_t>(payloadSize), 11))
      .CarriedWord(0x3C, 0xC3);
  return made;
}

// An older target: longer than the new one, so that one written over it in place without
// being cut to length would show.
std::vector<uint8_t> OlderTarget(size_t sourceSize) {
  return std::vector<uint8_t>(sourceSize + 4096, 0xEE);
}

// The source's folder and the current directory of one row, removed with the row.
class RowFolders {
 public:
  RowFolders(const std::string& medium, Placement placement)
      : onMedium_(QString::fromStdString(medium + "/row-XXXXXX")) {
    if (!Made()) return;
    const std::string there = onMedium_.path().toStdString();
    const std::string scratch = scratch_.path().toStdString();
    switch (placement) {
      case Placement::SourceThere:
        source_ = there;
        work_ = MakeDir(scratch + "/work");
        break;
      case Placement::CurrentDirThere:
        source_ = MakeDir(scratch + "/source");
        work_ = there;
        break;
      case Placement::BothThere:
        source_ = MakeDir(there + "/source");
        work_ = MakeDir(there + "/work");
        break;
    }
  }

  bool Made() const { return onMedium_.isValid() && scratch_.isValid(); }
  const std::string& Source() const { return source_; }
  const std::string& Work() const { return work_; }

 private:
  static std::string MakeDir(const std::string& path) {
    fs::create_directory(path);
    return path;
  }

  QTemporaryDir onMedium_;
  QTemporaryDir scratch_;
  std::string source_;
  std::string work_;
};

}  // namespace

Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(std::optional<platform::FsAbility>)

class MediaTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScriptedSeam> seam_;
  std::unique_ptr<QTemporaryDir> mediaDir_;
  QSet<QString> mounted_;
  // Why a medium is missing, for each one that mount-media could not mount.
  QMap<QString, QString> notMounted_;
  // The target each payload size gives on the scratch disk, made once.
  std::map<int, std::vector<uint8_t>> references_;
  // The row's folders go after the window, which may still hold the source open: a FUSE
  // file system keeps a removed file that is open, and its folder then cannot go.
  std::unique_ptr<RowFolders> folders_;

  static bool RunMountMedia(const QStringList& arguments, QString& output) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(MOUNT_MEDIA, arguments);
    const bool finished = script.waitForFinished(60000);
    output = QString::fromLocal8Bit(script.readAll());
    return finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
  }

  std::string MediumRoot(const QString& medium) const {
    return (mediaDir_->path() + "/" + medium).toStdString();
  }

  // The target of the fixture converted on the scratch disk with every ability, or
  // nothing with the reason in `why`.
  std::vector<uint8_t> Reference(int payloadSize, QString& why) {
    auto known = references_.find(payloadSize);
    if (known != references_.end()) return known->second;
    const QTemporaryDir scratch;
    const std::string source = scratch.path().toStdString() + "/" + kSourceName;
    Fixture(payloadSize).WriteFile(source);
    const ConversionRun run = OpenAndConvert(*seam_, source, scratch.path().toStdString());
    if (run.boxes != QStringList{kSuccessBox}) {
      why = "the conversion on the scratch disk failed: " + run.Story();
      return {};
    }
    return references_[payloadSize] =
               ReadFileBytes(scratch.path().toStdString() + "/" + kTargetName);
  }

 private slots:
  void initTestCase() {
    // A test may close the main window; that must not end the test program's GUI.
    QApplication::setQuitOnLastWindowClosed(false);
    if (geteuid() != 0) QSKIP("mounting the media needs root");
    if (access("/dev/fuse", R_OK | W_OK) != 0) QSKIP("mounting the media needs /dev/fuse");

    mediaDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(mediaDir_->isValid());
    QString output;
    const bool ran = RunMountMedia({"up", mediaDir_->path(), LIMITED_FS}, output);
    qInfo().noquote() << "mount-media:\n" << output.trimmed();
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
      if (line.startsWith("mounted ")) mounted_ << line.mid(QString("mounted ").size());
      if (line.startsWith("not mounted ")) {
        const QString rest = line.mid(QString("not mounted ").size());
        notMounted_[rest.section(':', 0, 0)] = rest.section(':', 1).trimmed();
      }
    }
    if (mounted_.isEmpty()) {
      RunMountMedia({"down", mediaDir_->path()}, output);
      QVERIFY2(ran, qPrintable("mount-media up failed: " + output));
      QSKIP("no medium could be mounted here");
    }
    QVERIFY2(ran, "mount-media up failed");
  }

  void cleanupTestCase() {
    folders_.reset();
    if (mounted_.isEmpty()) return;
    QString output;
    const bool down = RunMountMedia({"down", mediaDir_->path()}, output);
    // Never remove files through a medium that is still mounted.
    mediaDir_->setAutoRemove(down);
    QVERIFY2(down, qPrintable("mount-media down failed: " + output));
  }

  void init() {
    seam_ = std::make_unique<ScriptedSeam>();
    MakeMainWindow();
  }

  void cleanup() {
    QVERIFY(WaitUntilIdle());
    DestroyMainWindow();
    folders_.reset();
    seam_.reset();
  }

  void convertsOnMedium_data() {
    QTest::addColumn<QString>("medium");
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<std::optional<FsAbility>>("takenAway");
    QTest::addColumn<int>("payloadSize");
    const std::pair<Placement, const char*> placements[] = {
        {Placement::SourceThere, "source there"},
        {Placement::CurrentDirThere, "current directory there"},
    };
    for (const char* medium : kMedia) {
      for (const auto& [placement, where] : placements) {
        QTest::addRow("%s, %s", medium, where)
            << QString(medium) << placement << std::optional<FsAbility>() << kSmallPayload;
        for (const Ability& taken : kAbilities) {
          QTest::addRow("%s, %s, without %s", medium, where, taken.name)
              << QString(medium) << placement << std::optional<FsAbility>(taken.ability)
              << kSmallPayload;
        }
      }
      QTest::addRow("%s, both there, payload above a compressor block", medium)
          << QString(medium) << Placement::BothThere << std::optional<FsAbility>() << kLargePayload;
    }
  }

  void convertsOnMedium() {
    QFETCH(QString, medium);
    QFETCH(Placement, placement);
    QFETCH(std::optional<FsAbility>, takenAway);
    QFETCH(int, payloadSize);
    if (!mounted_.contains(medium)) {
      QSKIP(qPrintable(medium + " is not mounted: " +
                       notMounted_.value(medium, "mount-media did not report it")));
    }
    QString why;
    const std::vector<uint8_t> reference = Reference(payloadSize, why);
    QVERIFY2(!reference.empty(), qPrintable(why));

    folders_ = std::make_unique<RowFolders>(MediumRoot(medium), placement);
    const RowFolders& folders = *folders_;
    QVERIFY(folders.Made());
    const fixture::ChannelFixture made = Fixture(payloadSize);
    const std::string sourcePath = folders.Source() + "/" + kSourceName;
    const std::string targetPath = folders.Source() + "/" + kTargetName;
    const std::vector<uint8_t> source = made.WriteFile(sourcePath);
    const std::vector<uint8_t> older = OlderTarget(source.size());
    WriteFileBytes(targetPath, older);
    QVERIFY(ReadFileBytes(targetPath) == older);

    if (takenAway) {
      seam_->offers = [taken = *takenAway](FsAbility ability) { return ability != taken; };
    }
    const ConversionRun run = OpenAndConvert(*seam_, sourcePath, folders.Work());
    seam_->offers = nullptr;

    const QString story = run.Story() + "; left in the source's folder: [" +
                          FolderNames(folders.Source()).join(", ") +
                          "], in the current directory: [" +
                          FolderNames(folders.Work()).join(", ") + "]";
    QVERIFY2(run.opened, qPrintable("the Open check refused the source: " + story));
    QVERIFY2(run.ended, qPrintable("the run did not end: " + story));
    QVERIFY2(run.boxes == QStringList{kSuccessBox}, qPrintable("no Success box: " + story));
    // A fresh open drops what FUSE caches of the file, so this reads what the medium holds,
    // not what the program wrote into the page cache.
    const std::vector<uint8_t> target = ReadFileBytes(targetPath);
    const std::string problem = fixture::TargetProblem(target, made);
    QVERIFY2(problem.empty(), problem.c_str());
    // The older target differs from the reference, so this also shows it was replaced.
    QVERIFY2(target == reference, "the target differs from the one made on the scratch disk");
    QVERIFY(ReadFileBytes(sourcePath) == source);
    // No temporary file, no hidden target, nothing else.
    QCOMPARE(FolderNames(folders.Source()), (QStringList{QString::fromStdString(kTargetName),
                                                         QString::fromStdString(kSourceName)}));
    QCOMPARE(FolderNames(folders.Work()), QStringList{});
  }
};

QTEST_MAIN(MediaTest)
#include "MediaTest.moc"
