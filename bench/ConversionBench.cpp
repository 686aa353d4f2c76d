// A whole conversion, driven headless through the real main window from Open to the
// "Success" box, against zlib's compress2 at the same level on the same payload in
// memory, timed just before and just after the run and averaged. Beside the time it
// measures how long the UI thread went without serving a 5 ms timer during the run, the
// same for the idle window over as long right after it (a bare timer on a loaded machine
// is itself late), and how far the resident memory rose above the idle program. The run
// is split into phases by the file operations that open each: the start ("ser.tmp" made,
// the rest of the body read for its CRC, the payload's thread started); the compression,
// with the payload read and written to "ser.tmp" beside it; the read-back of
// "comp_ser.tmp"; the assembly of the target (its flush included); its verification from
// the disk; and the rename, folder flush and success line.
//
// The peak resident size (VmHWM) only grows unless it is set back, and the other
// benchmarks of this program allocate tens of MiB, so every conversion runs in a fresh
// process: this program started again with only the child benchmark below registered,
// which writes its figures to a file for the parent to read.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramStart.h"
#include "app/Unit1.h"
#include "bench/ServiceDataGenerator.h"
#include "channel/ChannelFormat.h"
#include "convert/Unit2.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/TApplication.h"
#include "platform/seam/TestSeam.h"

extern char** environ;

namespace {

constexpr int kLevel = 9;  // the level the conversion uses
constexpr int64_t kMiB = 1048576;
constexpr int kTickMs = 5;
// A tick this late counts against the UI thread's responsiveness.
constexpr double kLateTickSeconds = 0.020;
constexpr int kRunTimeoutMs = 10 * 60 * 1000;
constexpr int32_t kFirstRecordSize = 300;

// Set for the child process: the source to convert, and where its figures go.
constexpr const char* kSourceVariable = "ZCN_BENCH_CONVERSION_SOURCE";
constexpr const char* kReportVariable = "ZCN_BENCH_CONVERSION_REPORT";
constexpr const char* kChildName = "WholeConversionInFreshProcess";

using Clock = std::chrono::steady_clock;
// What one conversion measured; failure says why it did not end with its "Success" box.
struct Figures {
  std::map<std::string, double> values;
  std::string failure;
};

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void PutBigEndian32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A valid A1.xx file around the payload: file header, a first record of
// kFirstRecordSize bytes, the service record header and its version and carried words.
std::vector<uint8_t> A1File(const std::vector<uint8_t>& payload) {
  using namespace channel;
  const size_t r = kHeaderSize + kFirstRecordSize;
  std::vector<uint8_t> file(r + kA1PayloadOffset + payload.size(), 0);
  std::copy(kMagic.begin(), kMagic.end(), file.begin());
  std::copy(kType.begin(), kType.end(), file.begin() + kTypeOffset);
  std::copy(kMagic.begin(), kMagic.end(), file.begin() + kHeaderSize);
  std::copy(kMagic.begin(), kMagic.end(), file.begin() + static_cast<long>(r));
  std::copy(kVersionA1.begin(), kVersionA1.end(),
            file.begin() + static_cast<long>(r) + kA1VersionOffset);
  file[r + kA1CarriedOffset] = 0x12;
  file[r + kA1CarriedOffset + 1] = 0x34;
  std::copy(payload.begin(), payload.end(), file.begin() + static_cast<long>(r) + kA1PayloadOffset);
  const auto bodyLength = static_cast<uint32_t>(file.size() - kHeaderSize);
  PutBigEndian32(file.data() + kLengthOffset, bodyLength);
  PutBigEndian32(file.data() + kCrcOffset, Crc32(0, file.data() + kHeaderSize, bodyLength));
  return file;
}

// A size field of /proc/self/status (VmRSS, VmHWM), in KiB.
double StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0)
      return std::strtod(line.c_str() + key.size(), nullptr);
  }
  return -1;
}

// ---- The child: one conversion in a fresh process ----

// Stands in for the user: confirms the source in the Open dialog, answers every box with
// OK and notes when the "Success" box came.
class BenchSeam : public platform::TestSeam {
 public:
  explicit BenchSeam(std::string source) : source_(std::move(source)) {}

  bool AnswerBox(const platform::BoxRequest& request, int& result) override {
    if (request.caption == "Success" && !success_) success_ = Clock::now();
    if (request.caption != "Success") unexpectedBox_ = request.caption + ": " + request.text;
    result = platform::IDOK;
    return true;
  }
  bool AnswerOpenDialog(const platform::OpenDialogRequest&,
                        std::optional<std::string>& chosen) override {
    chosen = source_;
    return true;
  }

  // Marks the start of each phase of the run, the first time its file operation comes
  // (on the worker thread).
  platform::IoVerdict OnIo(platform::IoCall call, int64_t) override {
    using platform::IoCall;
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (call == IoCall::StreamCreate && ++streamCreates_ == 2) Mark("compression", now);
    if (call == IoCall::DeleteFile) Mark("read_back", now);
    if (call == IoCall::FileCreate) Mark("assembly", now);
    if (call == IoCall::FileFlush) flushed_ = true;
    if (call == IoCall::FileSeek && flushed_) Mark("verification", now);
    if (call == IoCall::FileRename) Mark("rename_and_flush", now);
    return {};
  }

  std::map<std::string, Clock::time_point> Marks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return marks_;
  }

  std::optional<Clock::time_point> success_;
  std::string unexpectedBox_;

 private:
  void Mark(const std::string& phase, Clock::time_point at) { marks_.emplace(phase, at); }

  std::string source_;
  mutable std::mutex mutex_;
  std::map<std::string, Clock::time_point> marks_;
  int streamCreates_ = 0;
  bool flushed_ = false;
};

// What the Open check cannot do with less: read the whole file in one piece and take
// zlib's crc32 over it, timed right after the check, so that both find the file in the
// same state of the cache.
double ReadAndCrcSeconds(const std::string& path) {
  const Clock::time_point start = Clock::now();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(size)]);
  const size_t read = std::fread(bytes.get(), 1, static_cast<size_t>(size), file);
  std::fclose(file);
  const uLong crc = crc32(0, bytes.get(), static_cast<uInt>(read));
  benchmark::DoNotOptimize(crc);
  return SecondsBetween(start, Clock::now());
}

// zlib alone on the payload of the source, held in memory: its time in seconds, or a
// negative value if compress2 failed. Sets the source's size in bytes.
double Compress2Seconds(const std::string& source, double& sourceBytes) {
  std::ifstream in(source, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  sourceBytes = static_cast<double>(file.size());
  const size_t payloadStart = channel::kHeaderSize + kFirstRecordSize + channel::kA1PayloadOffset;
  const auto payloadSize = static_cast<uLong>(file.size() - payloadStart);
  std::vector<uint8_t> out(compressBound(payloadSize));
  uLongf outSize = static_cast<uLongf>(out.size());
  const Clock::time_point start = Clock::now();
  const int rc = compress2(out.data(), &outSize, file.data() + payloadStart, payloadSize, kLevel);
  const double seconds = SecondsBetween(start, Clock::now());
  return rc == Z_OK ? seconds : -1;
}

// Sets the peak resident size (VmHWM) back to the present resident size, once the bench's
// own buffers are let go, so that they do not stand in for the program's peak. False
// where the system does not allow it.
bool SetPeakBack() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.close();
  return !clearRefs.fail();
}

Figures ConvertOnce(const std::string& source) {
  Figures figures;
  // The headless platform is the bench's own choice; the program reads no environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  StartProgram();
  Form1->show();
  QCoreApplication::processEvents();

  // The floor is taken on both sides of the run, and the two are averaged: a machine whose
  // speed drifts over the seconds of a run then moves the floor as it moves the run.
  double sourceBytes = 0;
  const double compress2Before = Compress2Seconds(source, sourceBytes);
  bool peakSetBack = SetPeakBack();

  BenchSeam seam(source);
  platform::InstallTestSeam(&seam);
  figures.values["idle_rss_kib"] = StatusKiB("VmRSS");
  figures.values["idle_hwm_kib"] = StatusKiB("VmHWM");

  QEventLoop loop;
  Clock::time_point lastTick;
  double longestGap = 0;
  int lateTicks = 0;
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  ticks.setInterval(kTickMs);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (!seam.success_) {
      const double gap = SecondsBetween(lastTick, now);
      longestGap = std::max(longestGap, gap);
      if (gap >= kLateTickSeconds) ++lateTicks;
    }
    lastTick = now;
    if (seam.success_ && Busy == 0 && MYThread == nullptr) loop.quit();
  });
  QTimer::singleShot(kRunTimeoutMs, &loop, &QEventLoop::quit);

  const Clock::time_point start = Clock::now();
  Form1->OpenClick(nullptr);
  figures.values["open_s"] = SecondsBetween(start, Clock::now());
  const double openPeakKiB = StatusKiB("VmHWM");
  figures.values["read_crc_s"] = ReadAndCrcSeconds(source);
  // The bench's own read holds the whole file; the peak is set back to the resident size
  // once it is let go, so that it does not stand in for the conversion's.
  peakSetBack = SetPeakBack() && peakSetBack;
  const Clock::time_point convertAt = Clock::now();
  Form1->ConvertClick(nullptr);
  lastTick = Clock::now();
  ticks.start();
  loop.exec();
  ticks.stop();

  const double convertPeakKiB = StatusKiB("VmHWM");
  // Where the peak could not be set back, it is not the program's alone.
  if (peakSetBack) {
    figures.values["peak_hwm_kib"] = std::max(openPeakKiB, convertPeakKiB);
    figures.values["convert_hwm_kib"] = convertPeakKiB;
  }
  platform::InstallTestSeam(nullptr);
  if (!seam.success_) figures.failure = "no Success box within the time allowed";
  if (!seam.unexpectedBox_.empty()) figures.failure = "a box: " + seam.unexpectedBox_;
  // The program's own time, Open and then Convert to the box, without the bench's read
  // and CRC between the two.
  if (seam.success_) {
    figures.values["from_convert_s"] = SecondsBetween(convertAt, *seam.success_);
    figures.values["conversion_s"] = figures.values["open_s"] + figures.values["from_convert_s"];
  }
  figures.values["longest_gap_ms"] = 1000 * longestGap;
  figures.values["late_ticks"] = lateTicks;

  // The phases, each from its own mark to the next one's.
  if (seam.success_) {
    std::map<std::string, Clock::time_point> marks = seam.Marks();
    marks["payload"] = convertAt;
    const char* const order[] = {"payload",  "compression",  "read_back",
                                 "assembly", "verification", "rename_and_flush"};
    for (size_t i = 0; i < std::size(order); ++i) {
      const Clock::time_point end = i + 1 < std::size(order) ? marks[order[i + 1]] : *seam.success_;
      figures.values[std::string("phase_") + order[i] + "_s"] =
          marks.count(order[i]) ? SecondsBetween(marks[order[i]], end) : -1;
    }
  }

  // The same ticks for the idle window, over as long as the conversion took.
  {
    const double runSeconds = SecondsBetween(convertAt, Clock::now());
    QEventLoop idle;
    double idleGap = 0;
    Clock::time_point idleLast = Clock::now();
    QTimer idleTicks;
    idleTicks.setTimerType(Qt::PreciseTimer);
    idleTicks.setInterval(kTickMs);
    QObject::connect(&idleTicks, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      idleGap = std::max(idleGap, SecondsBetween(idleLast, now));
      idleLast = now;
    });
    QTimer::singleShot(static_cast<int>(1000 * runSeconds), &idle, &QEventLoop::quit);
    idleTicks.start();
    idle.exec();
    idleTicks.stop();
    figures.values["idle_longest_gap_ms"] = 1000 * idleGap;
  }

  const double compress2After = Compress2Seconds(source, sourceBytes);
  if (compress2Before < 0 || compress2After < 0) figures.failure = "compress2 failed";
  figures.values["compress2_before_s"] = compress2Before;
  figures.values["compress2_after_s"] = compress2After;
  figures.values["compress2_s"] = (compress2Before + compress2After) / 2;
  figures.values["source_bytes"] = sourceBytes;

  // The process ends as the program does: the window is closed, the loop returns and
  // the GUI is taken down.
  QTimer::singleShot(0, Form1, [] { Form1->close(); });
  platform::Application->Run();
  return figures;
}

void BM_WholeConversionChild(benchmark::State& state) {
  const char* source = std::getenv(kSourceVariable);
  const char* report = std::getenv(kReportVariable);
  for (auto _ : state) {
    // The temporary files of the run go beside the source.
    const std::string dir = std::filesystem::path(source).parent_path().string();
    if (chdir(dir.c_str()) != 0) break;
    const Figures figures = ConvertOnce(source);
    std::ofstream out(report);
    out.precision(9);
    for (const auto& [name, value] : figures.values) out << name << ' ' << value << '\n';
    if (!figures.failure.empty()) out << "failure " << figures.failure << '\n';
  }
}

// Registered only in the child, which is started with a filter that selects it alone.
[[maybe_unused]] const bool kChildRegistered =
    std::getenv(kSourceVariable) != nullptr &&
    benchmark::RegisterBenchmark(kChildName, BM_WholeConversionChild)->Iterations(1) != nullptr;

// ---- The parent: starts a child per iteration and reports its figures ----

// One conversion in a fresh process of this program; its figures, or why there are none.
Figures RunChild(const std::string& source, const std::string& report) {
  std::filesystem::remove(report);
  const std::string filter = std::string("--benchmark_filter=^") + kChildName + "/";
  char program[] = "zcn-bench";
  std::vector<char*> argv = {program, const_cast<char*>(filter.c_str()), nullptr};

  // The child's own report and Qt's notes would only clutter this program's output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  setenv(kSourceVariable, source.c_str(), 1);
  setenv(kReportVariable, report.c_str(), 1);
  pid_t child = -1;
  const int spawned =
      posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  unsetenv(kSourceVariable);
  unsetenv(kReportVariable);
  posix_spawn_file_actions_destroy(&actions);

  Figures figures;
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) {
    figures.failure = "the child process could not be started";
    return figures;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    figures.failure = "the child process ended abnormally";
    return figures;
  }
  std::ifstream in(report);
  std::string name;
  while (in >> name) {
    if (name == "failure") {
      std::getline(in >> std::ws, figures.failure);
    } else {
      in >> figures.values[name];
    }
  }
  if (figures.failure.empty() && figures.values.count("conversion_s") == 0) {
    figures.failure = "the child reported no conversion time";
  }
  return figures;
}

// Each iteration is one conversion in a fresh process; the iteration time is the
// conversion's, from Open to the "Success" box.
void BM_WholeConversionVsCompress2(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  std::string dir = (std::filesystem::temp_directory_path() / "zcn-bench-conv-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary directory");
    return;
  }
  const std::string source = dir + "/SAT.ZCN";
  const std::string report = dir + "/figures.txt";
  {
    const std::vector<uint8_t> file = A1File(GenerateServiceData(size));
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }

  double conversionSeconds = 0;
  double compress2Seconds = 0;
  double compress2BeforeSeconds = 0;
  double compress2AfterSeconds = 0;
  double openSeconds = 0;
  double fromConvertSeconds = 0;
  double readCrcSeconds = 0;
  double lateTicks = 0;
  double longestGap = 0;
  double peakAboveIdle = -1;  // none measured yet
  double convertPeakAboveIdle = -1;
  double sourceBytes = 0;
  double idleGap = 0;
  std::map<std::string, double> phases;
  std::vector<double> ratiosFromConvert;
  for (auto _ : state) {
    Figures run = RunChild(source, report);
    if (!run.failure.empty()) {
      state.SkipWithError(("the conversion failed: " + run.failure).c_str());
      break;
    }
    std::map<std::string, double>& f = run.values;
    state.SetIterationTime(f["conversion_s"]);
    conversionSeconds += f["conversion_s"];
    compress2Seconds += f["compress2_s"];
    compress2BeforeSeconds += f["compress2_before_s"];
    compress2AfterSeconds += f["compress2_after_s"];
    openSeconds += f["open_s"];
    fromConvertSeconds += f["from_convert_s"];
    readCrcSeconds += f["read_crc_s"];
    lateTicks += f["late_ticks"];
    longestGap = std::max(longestGap, f["longest_gap_ms"]);
    if (f.count("peak_hwm_kib") != 0) {
      peakAboveIdle = std::max(peakAboveIdle, f["peak_hwm_kib"] - f["idle_hwm_kib"]);
      convertPeakAboveIdle =
          std::max(convertPeakAboveIdle, f["convert_hwm_kib"] - f["idle_hwm_kib"]);
    }
    sourceBytes = f["source_bytes"];
    idleGap = std::max(idleGap, f["idle_longest_gap_ms"]);
    for (const auto& [name, value] : f) {
      if (name.rfind("phase_", 0) == 0) phases[name] += value;
    }
    ratiosFromConvert.push_back(f["from_convert_s"] / f["compress2_s"]);
  }
  std::filesystem::remove_all(dir);
  if (state.error_occurred() || compress2Seconds == 0) return;

  const double sourceMiB = sourceBytes / kMiB;
  state.counters["conversion_ms"] =
      1000 * conversionSeconds / static_cast<double>(state.iterations());
  // The floor, the mean of its two measures on either side of each run, and each measure.
  state.counters["compress2_ms"] =
      1000 * compress2Seconds / static_cast<double>(state.iterations());
  state.counters["compress2_before_ms"] =
      1000 * compress2BeforeSeconds / static_cast<double>(state.iterations());
  state.counters["compress2_after_ms"] =
      1000 * compress2AfterSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = conversionSeconds / compress2Seconds;  // from Open to the box
  // Of the conversion time, the check of the source on the UI thread; then, from Convert
  // to the box, against compress2 alone. The bench's own read and CRC between the two
  // belongs to neither.
  state.counters["open_ms"] = 1000 * openSeconds / static_cast<double>(state.iterations());
  state.counters["ratio_from_convert"] = fromConvertSeconds / compress2Seconds;
  // The check against reading the file and taking zlib's crc32 over it; target: at most 1.5.
  state.counters["read_crc_ms"] = 1000 * readCrcSeconds / static_cast<double>(state.iterations());
  if (readCrcSeconds > 0) state.counters["open_check_ratio"] = openSeconds / readCrcSeconds;
  std::sort(ratiosFromConvert.begin(), ratiosFromConvert.end());
  // The goals: at most 1.05 at 5 MiB and 1.03 at 64 MiB, the median of the runs on an
  // idle machine.
  state.counters["ratio_from_convert_median"] = ratiosFromConvert[ratiosFromConvert.size() / 2];
  for (const auto& [name, total] : phases) {
    // phase_<name>_s becomes <name>_ms, the mean over the runs.
    const std::string phase = name.substr(6, name.size() - 8);
    state.counters[phase + "_ms"] = 1000 * total / static_cast<double>(state.iterations());
  }
  // Judged against the idle window's own gaps over as long, measured in the same run.
  state.counters["max_tick_gap_ms"] = longestGap;
  state.counters["idle_max_tick_gap_ms"] = idleGap;
  // How many ticks were that late, over all runs: one stall, or a busy machine.
  state.counters["late_ticks"] = lateTicks;
  state.counters["source_MiB"] = sourceMiB;
  // Only where the peak could be set back after the bench's own buffers went.
  if (peakAboveIdle >= 0) {
    state.counters["peak_above_idle_MiB"] = peakAboveIdle / 1024;
    // Of it, from Convert to the box: the Open check holds the whole body for its CRC.
    state.counters["convert_peak_above_idle_MiB"] = convertPeakAboveIdle / 1024;
  }
  state.counters["peak_budget_MiB"] = sourceMiB + 16;  // target: peak_above_idle at most this
}

BENCHMARK(BM_WholeConversionVsCompress2)
    ->ArgName("bytes")
    ->Arg(5 * kMiB)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeConversionVsCompress2)
    ->ArgName("bytes")
    ->Arg(64 * kMiB)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
