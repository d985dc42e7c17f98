/*
 * Checks the table definitions against exact text: the album column list and its CREATE statement,
 * that each system table's statement begins with that table's own name, which names count as album
 * tables, and the fixed temporary file names and chunk size.
 */
#include "data/tables.h"

#include <gtest/gtest.h>

TEST(DataTables, AlbumStatementIsExact) {
  EXPECT_EQ(qvdata::albumFieldList(),
            QStringLiteral(" ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,"
                           "[图片] LONGBINARY,[备注] TEXT(50))"));
  // The statement is the keyword and table name followed directly by the field list, whose leading
  // space separates them.
  EXPECT_EQ(qvdata::albumCreateStatement(QStringLiteral("tc07")),
            QStringLiteral("CREATE TABLE tc07") + qvdata::albumFieldList());
}

TEST(DataTables, SystemTablesMatchTheirStatements) {
  const QStringList names = qvdata::systemTableNames();
  const QStringList statements = qvdata::systemTableStatements();
  ASSERT_EQ(names.size(), statements.size());
  for (int i = 0; i < names.size(); ++i)
    EXPECT_TRUE(statements[i].startsWith(QStringLiteral("CREATE TABLE ") + names[i] + QStringLiteral(" (")))
        << statements[i].toStdString();
}

TEST(DataTables, AlbumTableNames) {
  struct Case {
    const char* name;
    bool album;
  };
  // Only "tc" in either case plus exactly two ASCII digits is accepted; one or three digits,
  // letters, another prefix, empty input and full-width digits are refused.
  for (const Case& c : {Case{"tc00", true}, Case{"tc01", true}, Case{"TC42", true}, Case{"tc1", false},
                        Case{"tc123", false}, Case{"tcbm", false}, Case{"xx01", false}, Case{"", false},
                        Case{"tc０１", false}})
    EXPECT_EQ(qvdata::isAlbumTableName(QString::fromUtf8(c.name)), c.album) << c.name;
}

TEST(DataTables, TemporaryFileNames) {
  EXPECT_EQ(qvdata::kTempPictureFile, QStringLiteral("ls.tmp"));
  EXPECT_EQ(qvdata::kTempEditorFile, QStringLiteral("ls0.tmp"));
  EXPECT_EQ(qvdata::kImportPictureFile, QStringLiteral("ls.jpg"));
  EXPECT_EQ(qvdata::kChunkSize, 16384);
}
