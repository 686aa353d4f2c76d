// The yardstick of the start-up benchmark: a plain Qt window of the main window's size
// and kind (frameless, 474×512), with nothing in it, shown and left to run.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.resize(474, 512);
  window.show();
  return application.exec();
}
