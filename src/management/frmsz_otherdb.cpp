// Another database chosen as the source of an input (page 1) or the target of
// a transfer (page 3): it is opened into wbk and its tables are listed, or
// the user is told why none can be listed.
#include "management/frmsz.h"

#include "platform/ui/errors.h"

#include <QFileInfo>

QString frmSz::listTables(const QString& path) {
  lstSb.Clear();
  wbk = dao::Database();
  const QFileInfo file(path);
  auto why = [&](const rt::RuntimeError& e) {
    switch (e.number()) {
      case dao::kErrLocked:
        return QStringLiteral("所选数据库正被其它程序使用（已锁定），现在不能打开，请稍后再试或重新选择！");
      case dao::kErrUnrecognizedFormat:
        return file.isFile() && file.size() == 0 ? QStringLiteral("所选文件是空文件，不是数据库，请重新选择！")
                                                 : QStringLiteral("所选文件不是数据库，请重新选择！");
      case dao::kErrFileNotFound:
        return QStringLiteral("找不到所选的数据库文件，请重新选择！");
      default:
        return QStringLiteral("所选数据库不能打开（") + e.message() + QStringLiteral("），请重新选择！");
    }
  };
  try {
    wbk = dao::OpenDatabase(path);
    for (const dao::TableDef& t : wbk.TableDefs())
      if (t.Name().left(4) != QStringLiteral("MSys")) lstSb.AddItem(t.Name());
  } catch (const rt::RuntimeError& e) {
    lstSb.Clear();
    return why(e);
  }
  if (lstSb.ListCount() == 0) return QStringLiteral("所选数据库中没有数据表，请重新选择！");
  return QString();
}
