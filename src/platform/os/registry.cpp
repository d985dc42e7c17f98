/*
 * Answers registry lookups from a process-wide override table first, then from the one value this
 * file derives from the host; any other key is not found. keyOf folds the root, key path and value
 * name into one lowercase string, so every function here compares keys the same way.
 * setRegistryValue and clearRegistryValues change only the override table. regQueryValue reads
 * that table before the host, and GetKeyValue wraps regQueryValue in the out-parameter form.
 */
#include "platform/os/registry.h"

#include <QHash>
#include <QStandardPaths>
#include <QStringList>

namespace osx {

namespace {

// Slashes become backslashes and outer backslashes are trimmed before lowercasing. So root
// 0x80000002, path "/SOFTWARE/Foo/" and value "Path" give the key "80000002|software\foo|path".
QString keyOf(uint32_t root, const QString& keyPath, const QString& valueName) {
  QString path = keyPath;
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
  while (path.startsWith(QLatin1Char('\\'))) path.remove(0, 1);
  return QString::number(root, 16) + QLatin1Char('|') + path.toLower() + QLatin1Char('|') + valueName.toLower();
}

QHash<QString, std::optional<QString>>& overrides() {
  static QHash<QString, std::optional<QString>> map;
  return map;
}

}  // namespace

QString hostSystemInfoProgram() {
  static const QStringList candidates = {
      QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
      QStringLiteral("lshw-gtk"), QStringLiteral("gnome-system-monitor")};
  // The first candidate found on the search path wins, in list order.
  for (const QString& name : candidates) {
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
  }
  return QString();
}

std::optional<QString> regQueryValue(uint32_t root, const QString& keyPath, const QString& valueName) {
  const QString key = keyOf(root, keyPath, valueName);
  // The stored optional is returned as it is, so a std::nullopt override hides the host's value
  // instead of falling through to it.
  if (auto it = overrides().constFind(key); it != overrides().constEnd()) return *it;
  if (key == keyOf(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                   QStringLiteral("PATH"))) {
    const QString program = hostSystemInfoProgram();
    if (!program.isEmpty()) return program;
  }
  return std::nullopt;
}

bool GetKeyValue(uint32_t root, const QString& keyPath, const QString& valueName, QString& value) {
  const auto found = regQueryValue(root, keyPath, valueName);
  if (!found) {
    value.clear();
    return false;
  }
  QString text = *found;
  // A stored text keeps no final NUL character.
  while (text.endsWith(QChar(0))) text.chop(1);
  value = text;
  return true;
}

void setRegistryValue(uint32_t root, const QString& keyPath, const QString& valueName,
                      std::optional<QString> value) {
  // Inserting again under the same folded key replaces the earlier override, whatever case or
  // slashes were used.
  overrides().insert(keyOf(root, keyPath, valueName), std::move(value));
}

void clearRegistryValues() { overrides().clear(); }

}  // namespace osx
