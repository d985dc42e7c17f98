/*
 * Builds the CREATE TABLE text for album tables and for the program's own tables, and finds the
 * statement for a given table name. systemTableNames and systemTableStatements are parallel lists
 * that ownTableStatement pairs by index, so an entry added to one must go at the same position in
 * the other.
 */
#include "data/tables.h"

namespace qvdata {

QString albumFieldList() {
  return QStringLiteral(
      " ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,"
      "[图片] LONGBINARY,[备注] TEXT(50))");
}

QString albumCreateStatement(const QString& tableName) {
  return QStringLiteral("CREATE TABLE ") + tableName + albumFieldList();
}

QStringList systemTableNames() {
  return {kSettingsTable, kColourSchemeTable, kButtonTable, kInterfacePictureTable,
          kHelpTopicTable, kUndoTable, kPagePictureTable, kCatalogueTable};
}

QStringList systemTableStatements() {
  return {
      QStringLiteral("CREATE TABLE tcsz ([当前像册] TEXT(2),[显示标签] BIT,[全屏显示] BIT,"
                     "[幻灯延时] LONG,[幻灯循环] BIT,[像册标题] TEXT(50),[颜色] TEXT(1),"
                     "[封面] LONGBINARY,[帮助] MEMO,[备份路径] TEXT(255),[处理工具条] BIT,"
                     "[处理提示] BIT)"),
      QStringLiteral("CREATE TABLE tcys ([序号] TEXT(1),[方案名] TEXT(20),[窗体] TEXT(12),"
                     "[外框] TEXT(12),[填充] TEXT(12),[内框] TEXT(12),[主窗口] LONGBINARY)"),
      QStringLiteral("CREATE TABLE tcan ([序号] LONG,[编号] TEXT(10),[名称] TEXT(50),"
                     "[图册] MEMO,[图片] LONGBINARY)"),
      QStringLiteral("CREATE TABLE tctb ([文件名] TEXT(20),[图片] LONGBINARY)"),
      QStringLiteral("CREATE TABLE tcbz ([编号] TEXT(10),[标题] TEXT(50))"),
      QStringLiteral("CREATE TABLE tccx ([编号] TEXT(2),[标签] TEXT(255),[图宽] SINGLE,"
                     "[图高] SINGLE,[标题] MEMO,[参数] SINGLE,[图片] LONGBINARY)"),
      QStringLiteral("CREATE TABLE pmtp ([序号] LONG,[规格] TEXT(12),[图片] LONGBINARY)"),
      QStringLiteral("CREATE TABLE tcbm ([序号] LONG,[表名] TEXT(4),[标题] TEXT(50),"
                     "[备注] TEXT(255))"),
  };
}

bool isAlbumTableName(const QString& name) {
  // Only ASCII digits count, because QChar::isDigit also accepts digits of other scripts. For
  // example, "TC07" passes, while "tc7" fails on its length.
  return name.size() == 4 && name.left(2).compare(kAlbumPrefix, Qt::CaseInsensitive) == 0 &&
         name.at(2).isDigit() && name.at(2).unicode() < 128 && name.at(3).isDigit() &&
         name.at(3).unicode() < 128;
}

QString ownTableStatement(const QString& name) {
  // Album names are tested first. Any other name is matched against the system list without regard
  // to case, and an unknown name yields an empty string.
  if (isAlbumTableName(name)) return albumCreateStatement(name);
  const QStringList names = systemTableNames(), statements = systemTableStatements();
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return statements[i];
  return QString();
}

}  // namespace qvdata
