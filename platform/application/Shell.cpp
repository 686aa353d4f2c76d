/*
 * Opens a file or address with the desktop's default handler, unless an installed test seam claims
 * the call first.
 */
#include "platform/application/Shell.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/seam/TestSeam.h"

namespace platform {

void ShellExecute(QWidget*, const char*, const std::string& file, const char*, const char*, int) {
  TestSeam* seam = InstalledTestSeam();
  if (seam != nullptr && seam->InterceptShellOpen(file)) return;
  QDesktopServices::openUrl(QUrl(QString::fromStdString(file)));
}

}  // namespace platform
