// kwem-init: writes the default database "kwem.mdb" (and the pointer
// "s1.ico" beside it) at the path given on the command line.
#include "builder.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  // No display is needed: everything is drawn into images.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
    std::fprintf(stderr, "usage: kwem-init <path-to-new-kwem.mdb>\n");
    return 2;
  }
  QString error;
  if (!kweminit::writeDefaultDatabase(args.at(1), &error)) {
    std::fprintf(stderr, "kwem-init: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
