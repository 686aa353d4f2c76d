#include "console/FileConversion.h"

#include <filesystem>
#include <system_error>

#include "channel/ConversionState.h"
#include "channel/SourceCheck.h"
#include "convert/ConversionPipeline.h"
#include "platform/threads/WorkerThread.h"

namespace {

// The form of path the window's Open dialog gives: absolute, without "." or ".."
// steps, '/' between folders. A path that cannot be made absolute is taken as given.
std::string AbsoluteCleanPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(std::filesystem::u8path(path), error);
  if (error) return path;
  const std::filesystem::path clean = absolute.lexically_normal();
  // lexically_normal ends a path of a folder with a separator, as it was given: "a/."
  // stays a folder, never a file named "a".
  const auto text = clean.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

bool ConvertFile(const std::string& path, ConsoleHost& host) {
  ConversionState state;
  // However the run ends, an exception included, the file's source and target are let go
  // and the host is no longer busy: a failure that keeps the source open for another
  // Convert in the window must not keep one descriptor per file in a long list.
  struct RunEnd {
    ConversionState& state;
    ConsoleHost& host;
    ~RunEnd() {
      state.CloseTarget();
      state.CloseSource();
      state.ReleasePayload();
      host.SetBusy(false);
    }
  } end{state, host};

  std::string openDir;
  CheckSourceFile(state, host, AbsoluteCleanPath(path), openDir);
  if (!state.SourceHeld()) return false;

  bool converted = false;
  host.SetBusy(true);
  platform::RunOnWorkerThread("ExtractThread", [&] { converted = RunConversion(state, host); });
  return converted;
}
