// Qivora: a photo-album manager. One instance at a time; the program ends
// when its last window is closed.
#include "app/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Qivora"));
  qvapp::installChineseTexts();
  std::unique_ptr<osx::SingleInstance> lock;
  if (!qvapp::startProgram(lock)) return 0;
  return app.exec();
}
