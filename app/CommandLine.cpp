#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "app/VersionInfo.h"

namespace {

// Status 2 for a command line the program cannot follow, as the shell's own tools do.
constexpr int kUsageError = 2;

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

int UsageError(const QString& what) {
  Print(stderr, QStringLiteral("%1: %2\n").arg(version_info::kApplicationName, what));
  return kUsageError;
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Converts a ZARVO channel file of generation A1.xx into one of generation A2.xx.\n"
      "Opens a window; a FILE given is checked there as if it had been opened."));
  // Qt's help option also offers --help-all for Qt's own options, which this program
  // does not take: its own help option offers just -h and --help.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays help on commandline options."));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("The A1.xx channel file (*.zcn) to check."),
                               QStringLiteral("[FILE]"));

  CommandLine result;
  if (!parser.parse(arguments)) {
    result.exitStatus = UsageError(parser.errorText());
  } else if (parser.isSet(help)) {
    // Without an application object Qt's help names the program by a placeholder.
    Print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"),
                                            version_info::kApplicationName));
    result.exitStatus = 0;
  } else if (parser.isSet(version)) {
    Print(stdout, QStringLiteral("%1 %2\n").arg(version_info::kApplicationName,
                                                version_info::kFileVersion));
    result.exitStatus = 0;
  } else if (parser.positionalArguments().size() > 1) {
    result.exitStatus = UsageError(QStringLiteral("Only one file can be opened at a time."));
  } else if (!parser.positionalArguments().isEmpty()) {
    // The same form of path that the Open dialog and a drop give: absolute and clean.
    const QString given = parser.positionalArguments().front();
    result.file = QDir::cleanPath(QFileInfo(given).absoluteFilePath()).toStdString();
  }
  return result;
}
