#include "platform/application/TOpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QStringList>
#include <optional>

#include "platform/application/Boxes.h"
#include "platform/application/TApplication.h"
#include "platform/seam/TestSeam.h"

namespace platform {

namespace {

// Every upper/lower-case spelling of a pattern's letters ("*.ZCN" gives eight).
QStringList EveryLetterCase(const QString& pattern) {
  QStringList spellings{QString()};
  for (const QChar c : pattern) {
    QStringList next;
    const QChar lower = c.toLower(), upper = c.toUpper();
    for (const QString& start : spellings) {
      next << start + upper;
      if (lower != upper) next << start + lower;
    }
    spellings = next;
  }
  return spellings;
}

// Qt's file dialog keeps its state (the folders visited, the last one, the view mode and
// the column layout) in the user's QtProject.conf: it reads the file when it is made and
// writes it when it goes. The program remembers nothing between runs and writes no file
// but its target and its two temporary files, so the user scope of QSettings, which
// nothing else in the program uses, is sent below /dev/null. That is no folder: nothing
// can be read from below it, and nothing made there, by root neither.
void KeepNoDialogState() {
  static const bool redirected = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    return true;
  }();
  static_cast<void>(redirected);
}

QStringList QtFilterList(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList list;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      patterns << EveryLetterCase(pattern.trimmed());
    }
    list << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(' '));
  }
  return list;
}

}  // namespace

TOpenDialog::TOpenDialog(QObject* parent) : QObject(parent) {}

std::string TOpenDialog::QtFilter(const std::string& filter) {
  return QtFilterList(filter).join(QStringLiteral(";;")).toStdString();
}

const QStringList& TOpenDialog::QtFilters() {
  if (qtFilters_.isEmpty() || qtFiltersFor_ != filter_) {
    qtFilters_ = QtFilterList(filter_);
    qtFiltersFor_ = filter_;
  }
  return qtFilters_;
}

bool TOpenDialog::Execute() {
  const QStringList& filters = QtFilters();
  TestSeam* seam = InstalledTestSeam();
  std::optional<std::string> chosen;
  if (seam != nullptr &&
      seam->AnswerOpenDialog({filters.join(QStringLiteral(";;")).toStdString(), initialDir_},
                             chosen)) {
    if (!chosen) return false;
    fileName_ = *chosen;
    return true;
  }

  KeepNoDialogState();
  QFileDialog dialog(Application->MainForm());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) {
    dialog.selectNameFilter(filters[filterIndex_ - 1]);
  }
  if (!initialDir_.empty()) dialog.setDirectory(QString::fromStdString(initialDir_));
  if (!fileName_.empty()) dialog.selectFile(QString::fromStdString(fileName_));
  // The dialog keeps its own focus, on the file name, not on its default button.
  PresentBox(&dialog, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName_ = QDir::cleanPath(dialog.selectedFiles().first()).toStdString();
  return true;
}

}  // namespace platform
