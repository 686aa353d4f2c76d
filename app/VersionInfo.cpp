#include "app/VersionInfo.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <future>
#include <system_error>

namespace version_info {

namespace {

// The icon's five sizes, decoded. The first picture a program reads also loads the list
// of Qt's image plugins; together that is a millisecond or two of the start.
QList<QImage> ReadIconPictures() {
  QList<QImage> pictures;
  for (int size : {16, 24, 32, 48, 128}) {
    pictures << QImage(QStringLiteral(":/icons/zcn-converter-%1.png").arg(size));
  }
  return pictures;
}

std::future<QList<QImage>>& IconReading() {
  static std::future<QList<QImage>> reading;
  return reading;
}

}  // namespace

QIcon MainIcon() {
  std::future<QList<QImage>>& reading = IconReading();
  const QList<QImage> pictures = reading.valid() ? reading.get() : ReadIconPictures();
  QIcon icon;
  for (const QImage& picture : pictures) icon.addPixmap(QPixmap::fromImage(picture));
  return icon;
}

void Apply() {
  QCoreApplication::setApplicationName(kApplicationName);
  QCoreApplication::setApplicationVersion(kFileVersion);
  QCoreApplication::setOrganizationName(kCompanyName);
  QGuiApplication::setDesktopFileName(kDesktopFileName);
  try {
    IconReading() = std::async(std::launch::async, ReadIconPictures);
  } catch (const std::system_error&) {
    // No thread to spare: MainIcon reads them itself.
  }
}

}  // namespace version_info
