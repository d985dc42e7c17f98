// Another program (the sqlite3 shell, sqlite-utils, a database browser) runs
// any SQL on the program's database between sessions: multi-row statements,
// copies of rows within an album and into another, swaps, REPLACE, DELETE,
// VACUUM, DROP and RENAME, raw picture bytes written into a picture field,
// the hidden store's bytes changed in place, tables rebuilt with other
// declarations, copies into tables and columns of its own, rows held across
// a start of the program and written back. Then the program starts, edits,
// deletes and renumbers, and starts again. Every row must read exactly the
// picture the same statements leave in a plain copy whose pictures sit in
// the rows, through one start and through two; a thumbnail must belong to
// its row's picture; and after the second start no stored picture is left
// that no value names.
#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/dao/pictures.h"
#include "support/noise_pictures.h"
#include "support/program_start.h"
#include "support/raw_sqlite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

using rt::Variant;
using Raw = qvtest::RawSqlite;

const char* kAlbum =
    " ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))";

QByteArray picture(int seed) { return qvtest::noiseBytes(20000 + seed * 37, static_cast<uint32_t>(seed) * 7919u); }

QByteArray thumbOf(const QByteArray& bytes) {
  return "thumb:" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// What each table should hold: 序号 -> picture (empty: Null).
using Album = QMap<int, QByteArray>;
using Model = QMap<QString, Album>;

// What the other program does, on the program's file and, for what the
// statements mean, on a plain copy whose pictures are bytes inside the rows
// (`plain`); only statements on the hidden store, and declarations, differ
// between them. `before` runs before the program's first start, `between`
// (on the same connection, which has stayed open) between its first and
// second start; `after`, when given, after the second start, the same
// connection having stayed open across it too.
struct Case {
  const char* name;
  std::function<void(Raw&, bool plain)> before;
  std::function<void(Raw&, bool plain)> between = {};
  std::function<void(Raw&, bool plain)> after = {};
  // On the program's file, after `before`: what is held across the first
  // start (a recordset of the window, the statement the other program
  // left); what it returns runs after that start.
  std::function<std::function<void()>(const QString& path)> across = {};
};

QByteArray raw(int seed) { return picture(500 + seed); }

// A tool that rebuilds a table (sqlite-utils transform, here renaming
// 备注): every declaration it does not know becomes FLOAT, so 17 becomes
// 17.0 on the way.
void rebuildAsATool(Raw& r, const char* table) {
  r.exec(QStringLiteral("CREATE TABLE \"%1_new_\" ([序号] FLOAT, [编号] TEXT, [大小] FLOAT, [规格] TEXT, [日期] FLOAT, "
                        "[说明] TEXT, [图片] FLOAT)").arg(QLatin1String(table)));
  r.exec(QStringLiteral("INSERT INTO \"%1_new_\" (序号, 编号, 大小, 规格, 日期, 说明, 图片) "
                        "SELECT 序号, 编号, 大小, 规格, 日期, 备注, 图片 FROM %1").arg(QLatin1String(table)));
  r.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
  r.exec(QStringLiteral("ALTER TABLE \"%1_new_\" RENAME TO %1").arg(QLatin1String(table)));
}

// The triggers as an earlier version of the program left them: the move
// triggers of tc01 and the store row's insert trigger, neither of which
// clears a picture's unnamed mark.
void earlierTriggers(Raw& r) {
  for (const QByteArray& t : r.column("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                      "(tbl_name = 'tc01' OR name = 'MSysQvPicturesAdded')"))
    r.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(QString::fromUtf8(t)));
  const char* move =
      "WHEN typeof(new.\"图片\") NOT IN ('integer', 'null') BEGIN INSERT INTO \"MSysQvPictures\" (bytes) VALUES "
      "(new.\"图片\"); UPDATE \"tc01\" SET \"图片\" = last_insert_rowid() WHERE rowid = new.rowid; END";
  r.exec(QStringLiteral("CREATE TRIGGER \"MSysQvMove_00000000000000a1\" AFTER INSERT ON \"tc01\" %1").arg(QString::fromUtf8(move)));
  r.exec(QStringLiteral("CREATE TRIGGER \"MSysQvMove_00000000000000a2\" AFTER UPDATE OF \"图片\" ON \"tc01\" %1")
             .arg(QString::fromUtf8(move)));
  r.exec("CREATE TRIGGER \"MSysQvPicturesAdded\" AFTER INSERT ON \"MSysQvPictures\" BEGIN "
         "UPDATE \"MSysQvThumbnails\" SET ver = ver + 1 WHERE pic = 0; DELETE FROM \"MSysQvThumbnails\" WHERE pic = new.id; "
         "INSERT INTO \"MSysQvThumbnails\" (pic, ver) VALUES (new.id, (SELECT ver FROM \"MSysQvThumbnails\" WHERE pic = 0)); END");
}

// A table rebuilt by a tool as `columns` (a parenthesized list), its rows
// copied as `select` from the old table into the columns `into`.
void rebuildWith(Raw& r, const char* table, const char* columns, const char* select, const char* into = nullptr) {
  const QString t = QString::fromUtf8(table);
  r.exec(QStringLiteral("CREATE TABLE \"%1_new_\" %2").arg(t, QString::fromUtf8(columns)));
  r.exec(QStringLiteral("INSERT INTO \"%1_new_\" (%2) SELECT %3 FROM %1")
             .arg(t, QString::fromUtf8(into ? into : select), QString::fromUtf8(select)));
  r.exec(QStringLiteral("DROP TABLE %1").arg(t));
  r.exec(QStringLiteral("ALTER TABLE \"%1_new_\" RENAME TO %1").arg(t));
}

// SQLite's reading of a table as another program sees it: each column's
// name, type, NOT NULL, default, key and hidden (generated) flag, in order,
// then the table's automatic indexes and foreign keys.
QStringList readingOf(Raw& r, const QString& table) {
  QStringList out;
  for (const char* sql :
       {"SELECT name || char(9) || type || char(9) || \"notnull\" || char(9) || quote(dflt_value) || char(9) || pk || "
        "char(9) || hidden FROM pragma_table_xinfo('%1')",
        "SELECT 'index ' || origin || \"unique\" FROM pragma_index_list('%1') WHERE origin <> 'c' ORDER BY 1",
        "SELECT 'key ' || \"table\" || '.' || ifnull(\"to\", '') || ' ' || \"from\" FROM pragma_foreign_key_list('%1')"})
    for (const QByteArray& row : r.column(QString::fromUtf8(sql).arg(table))) out << QString::fromUtf8(row);
  return out;
}

// A table rebuilt by a tool, looked at after the program's first start:
// SQLite reads it as the tool's table, column by column, but for the types
// of the program's fields, which read as the program declares them; and its
// statement is the tool's with `changes` (each found once) made.
std::function<std::function<void()>(const QString&)> readAsTheToolsBut(
    std::vector<std::pair<const char*, const char*>> changes) {
  return [changes](const QString& path) -> std::function<void()> {
    static const QMap<QString, QString> program = {
        {"序号", "LONG"},     {"编号", "TEXT(10)"}, {"大小", "SINGLE"},   {"规格", "TEXT(12)"},
        {"日期", "DATETIME"}, {"图片", "LONGBINARY APART(5)"}, {"备注", "TEXT(50)"}};
    Raw r(path);
    QString statement = r.text("SELECT sql FROM sqlite_master WHERE name = 'tc01'");
    for (const auto& [from, to] : changes) {
      EXPECT_EQ(statement.count(QString::fromUtf8(from)), 1) << from;
      statement.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    }
    QStringList reading = readingOf(r, "tc01");
    for (QString& row : reading) {
      QStringList fields = row.split(QLatin1Char('\t'));
      if (fields.size() < 2 || !program.contains(fields[0])) continue;
      fields[1] = program[fields[0]];
      row = fields.join(QLatin1Char('\t'));
    }
    return [path, statement, reading] {
      Raw r(path);
      EXPECT_EQ(r.text("SELECT sql FROM sqlite_master WHERE name = 'tc01'"), statement);
      EXPECT_EQ(readingOf(r, "tc01"), reading);
    };
  };
}

// Another program rebuilds tc01 under its own name with `columns`, each as
// the tool declares it and as the program's restore must leave it, and
// copies its rows as `select` into `into`.
Case rebuiltAs(const char* name, std::vector<std::pair<const char*, const char*>> columns,
               const char* select = "序号, 编号, 大小, 规格, 日期, 图片, 备注", const char* into = nullptr) {
  QStringList declared;
  for (const auto& c : columns) declared << QString::fromUtf8(c.first);
  const QString create = QStringLiteral("CREATE TABLE tc01 (%1)").arg(declared.join(QLatin1String(", ")));
  const QString copy = QStringLiteral("INSERT INTO tc01 (%1) SELECT %2 FROM tc01_old_")
                           .arg(QString::fromUtf8(into ? into : select), QString::fromUtf8(select));
  return Case{name,
              [create, copy](Raw& r, bool) {
                r.exec("ALTER TABLE tc01 RENAME TO tc01_old_");
                r.exec(create);
                r.exec(copy);
                r.exec("DROP TABLE tc01_old_");
              },
              {},
              {},
              readAsTheToolsBut(std::move(columns))};
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"CopiedIntoTextColumnsDeletedAndCopiedBackAfterTwoStarts",
       [](Raw& r, bool) {
         r.exec("CREATE TABLE 文本备份 (序号 INTEGER, 备注 TEXT, 图片 TEXT)");
         r.exec("INSERT INTO 文本备份 SELECT 序号, 备注, 图片 FROM tc01 WHERE 序号 <= 3");
         r.exec("CREATE TABLE 字符备份 (序号 INTEGER, 图片 VARCHAR(20))");
         r.exec("INSERT INTO 字符备份 SELECT 序号, 图片 FROM tc01 WHERE 序号 > 3");
         r.exec("DELETE FROM tc01");
       },
       {},
       [](Raw& r, bool) {
         r.exec("INSERT INTO tc01 (序号, 备注, 图片) SELECT 序号, 备注, 图片 FROM 文本备份");
         r.exec("INSERT INTO tc01 (序号, 图片) SELECT 序号, 图片 FROM 字符备份");
       }},
      {"WrittenOutAsTextOfRealsDeletedAndReadBackAfterTwoStarts",
       // a CSV round trip of a table a tool rebuilt with FLOAT declarations:
       // every column as text, the numbers as the tool writes a real
       [](Raw& r, bool plain) {
         r.exec("CREATE TABLE 导入 (\"序号\" TEXT, \"图片\" TEXT)");
         r.exec(plain ? "INSERT INTO 导入 SELECT CAST(CAST(序号 AS REAL) AS TEXT), 图片 FROM tc02"
                      : "INSERT INTO 导入 SELECT CAST(CAST(序号 AS REAL) AS TEXT), CAST(CAST(图片 AS REAL) AS TEXT) FROM tc02");
         r.exec("DELETE FROM tc02");
       },
       {},
       [](Raw& r, bool) { r.exec("INSERT INTO tc02 (序号, 图片) SELECT 序号, 图片 FROM 导入"); }},
      {"HeldInATempTableAcrossEachOfTwoStartsInTurnInAFileOfTheEarlierTriggers",
       [](Raw& r, bool plain) {
         if (!plain) earlierTriggers(r);
         r.exec("CREATE TEMP TABLE held AS SELECT * FROM tc01 WHERE 序号 <= 3");
         r.exec("DELETE FROM tc01 WHERE 序号 <= 3");
       },
       [](Raw& r, bool) {
         r.exec("INSERT INTO tc01 SELECT * FROM temp.held");
         r.exec("DELETE FROM tc01 WHERE 序号 <= 3");
       },
       [](Raw& r, bool) { r.exec("INSERT INTO tc01 SELECT * FROM temp.held"); }},
      {"KeptOnlyAsTheRowidsOfATableOfItsOwn",
       [](Raw& r, bool plain) {
         r.exec(plain ? "CREATE TABLE k (x, y)" : "CREATE TABLE k (x)");
         r.exec(plain ? "INSERT INTO k (x, y) SELECT 序号, 图片 FROM tc01" : "INSERT INTO k (rowid, x) SELECT 图片, 序号 FROM tc01");
         r.exec("DELETE FROM tc01");
       },
       {},
       [](Raw& r, bool plain) {
         r.exec(plain ? "INSERT INTO tc01 (序号, 图片) SELECT x, y FROM k" : "INSERT INTO tc01 (序号, 图片) SELECT x, rowid FROM k");
       }},
      {"StoreMadeAgainWithoutAutoincrementGivesAnIdAgain",
       [](Raw& r, bool plain) {
         if (!plain) {
           r.exec("PRAGMA legacy_alter_table = ON");
           r.exec("CREATE TABLE n (id INTEGER PRIMARY KEY, bytes BLOB)");
           r.exec("INSERT INTO n SELECT id, bytes FROM MSysQvPictures");
           r.exec("DROP TABLE MSysQvPictures");
           r.exec("ALTER TABLE n RENAME TO MSysQvPictures");
           earlierTriggers(r);
         }
         r.exec("DELETE FROM tc02 WHERE 序号 = 26");  // the greatest id, unnamed at the first start
       },
       [](Raw& r, bool plain) {
         // the other program deletes what its albums do not name, adds a
         // picture (given that id again) and holds the reference
         r.exec("CREATE TEMP TABLE h (id)");
         if (plain) {
           r.execBlob("INSERT INTO temp.h VALUES (?)", raw(80));
         } else {
           r.exec("DELETE FROM MSysQvPictures WHERE id NOT IN (SELECT 图片 FROM tc01 UNION SELECT 图片 FROM tc02)");
           r.execBlob("INSERT INTO MSysQvPictures (bytes) VALUES (?)", raw(80));
           r.exec("INSERT INTO temp.h SELECT last_insert_rowid()");
         }
       },
       [](Raw& r, bool) { r.exec("INSERT INTO tc02 (序号, 图片) SELECT 26, id FROM temp.h"); }},
      {"InsertSelectSameAlbumStar",
       [](Raw& r, bool) {
         r.exec("INSERT INTO tc01 SELECT * FROM tc01 WHERE 序号 = 3");
         r.exec("UPDATE tc01 SET 序号 = 103 WHERE rowid = (SELECT max(rowid) FROM tc01)");
       }},
      {"InsertSelectIntoAnotherAlbum",
       [](Raw& r, bool) { r.exec("INSERT INTO tc02 (序号, 备注, 图片) SELECT 序号 + 200, 备注, 图片 FROM tc01 WHERE 序号 <= 4"); }},
      {"SwapTwoPicturesInOneUpdate",
       [](Raw& r, bool) {
         r.exec("UPDATE tc01 SET 图片 = CASE 序号 WHEN 1 THEN (SELECT 图片 FROM tc01 WHERE 序号 = 2) "
                "ELSE (SELECT 图片 FROM tc01 WHERE 序号 = 1) END WHERE 序号 IN (1, 2)");
       }},
      {"SwapThroughUpdateFrom",
       [](Raw& r, bool) {
         r.exec("UPDATE tc01 SET 图片 = o.图片 FROM (SELECT 序号, 图片 FROM tc01 WHERE 序号 IN (3, 4)) AS o "
                "WHERE o.序号 = 7 - tc01.序号");
       }},
      {"ShiftEveryPictureOneRowOn",
       [](Raw& r, bool) {
         r.exec("UPDATE tc01 SET 图片 = (SELECT t.图片 FROM tc01 t WHERE t.序号 = tc01.序号 % 6 + 1)");
       }},
      {"ReplaceRowsWithThemselvesAndWithNewBytes",
       [](Raw& r, bool) {
         r.exec("REPLACE INTO tc01 (rowid, 序号, 备注, 图片) SELECT rowid, 序号, 备注, 图片 FROM tc01 WHERE 序号 <= 3");
         r.execBlob("REPLACE INTO tc01 (rowid, 序号, 图片) VALUES ((SELECT rowid FROM tc01 WHERE 序号 = 4), 4, ?)", raw(4));
       }},
      {"DeleteRows",
       [](Raw& r, bool) { r.exec("DELETE FROM tc01 WHERE 序号 >= 5"); }},
      {"VacuumThenCopyAndWriteEveryFieldBack",
       [](Raw& r, bool) {
         r.exec("DELETE FROM tc01 WHERE 序号 <= 2");
         r.exec("VACUUM");
         r.exec("INSERT INTO tc01 (序号, 图片) SELECT 序号 + 100, 图片 FROM tc01 WHERE 序号 IN (3, 4)");
         r.exec("DELETE FROM tc01 WHERE 序号 = 3");
         r.exec("VACUUM");
         r.exec("UPDATE tc01 SET 图片 = 图片");
         r.exec("UPDATE tc02 SET 图片 = 图片, 备注 = 备注");
       }},
      {"DropAnAlbum",
       [](Raw& r, bool) { r.exec("DROP TABLE tc02"); }},
      {"RenameAnAlbumAndWriteIntoIt",
       [](Raw& r, bool) {
         r.exec("ALTER TABLE tc02 RENAME TO tc09");
         r.execBlob("INSERT INTO tc09 (序号, 图片) VALUES (30, ?)", raw(30));
         r.execBlob("UPDATE tc09 SET 图片 = ? WHERE 序号 = 21", raw(21));
       }},
      {"RawBytesIntoPictureFields",
       [](Raw& r, bool) {
         r.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (50, ?)", raw(50));
         r.execBlob("UPDATE tc01 SET 图片 = ? WHERE 序号 IN (1, 2)", raw(12));
         r.execBlob("INSERT INTO tc02 (序号, 图片) SELECT 序号 + 60, ? FROM tc01 WHERE 序号 <= 2", raw(60));
         r.exec("UPDATE tc01 SET 图片 = NULL WHERE 序号 = 6");
       }},
      {"StoreBytesChangedInPlace",
       [](Raw& r, bool plain) {
         // every row sharing that store row
         r.execBlob(plain ? "UPDATE tc01 SET 图片 = ? WHERE 图片 = (SELECT 图片 FROM tc01 WHERE 序号 = 1)"
                          : "UPDATE MSysQvPictures SET bytes = ? WHERE id = (SELECT 图片 FROM tc01 WHERE 序号 = 1)",
                    raw(1));
       }},
      {"EverythingInOneSession",
       [](Raw& r, bool) {
         r.exec("INSERT INTO tc01 SELECT * FROM tc01 WHERE 序号 = 3");
         r.exec("UPDATE tc01 SET 序号 = 103 WHERE rowid = (SELECT max(rowid) FROM tc01)");
         r.exec("UPDATE tc01 SET 图片 = CASE 序号 WHEN 3 THEN (SELECT 图片 FROM tc01 WHERE 序号 = 4) "
                "ELSE (SELECT 图片 FROM tc01 WHERE 序号 = 3) END WHERE 序号 IN (3, 4)");
         r.exec("DELETE FROM tc01 WHERE 序号 = 1");
         r.exec("VACUUM");
         r.exec("UPDATE tc01 SET 图片 = 图片");
         r.exec("INSERT INTO tc02 (序号, 图片) SELECT 序号 + 300, 图片 FROM tc01 WHERE 序号 = 103");
         r.exec("ALTER TABLE tc02 RENAME TO tc05");
         r.execBlob("REPLACE INTO tc01 (rowid, 序号, 图片) VALUES ((SELECT rowid FROM tc01 WHERE 序号 = 2), 2, ?)", raw(2));
         r.exec("DROP TABLE tc05");
       }},
      {"RebuiltByAToolWithItsOwnDeclarations",
       [](Raw& r, bool) {
         rebuildAsATool(r, "tc01");
         // bytes written into the rebuilt table, which has no triggers now
         r.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (40, ?)", raw(40));
       },
       [](Raw& r, bool) {
         // and written on after the program has given the table back its declarations
         r.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (41, ?)", raw(41));
         r.exec("UPDATE tc01 SET 图片 = (SELECT 图片 FROM tc01 WHERE 序号 = 40) WHERE 序号 = 1");
       }},
      {"RebuiltThroughCreateTableAs",
       [](Raw& r, bool) {
         r.exec("CREATE TABLE n AS SELECT * FROM tc02");
         r.exec("DROP TABLE tc02");
         r.exec("ALTER TABLE n RENAME TO tc02");
       }},
      {"CopiedIntoATableOfItsOwnThenDeletedAndCopiedBack",
       [](Raw& r, bool) {
         r.exec("CREATE TABLE 备份表 AS SELECT * FROM tc01");
         r.exec("DELETE FROM tc01 WHERE 序号 >= 4");
       },
       [](Raw& r, bool) { r.exec("INSERT INTO tc01 SELECT * FROM 备份表 WHERE 序号 >= 5"); }},
      {"KeptInABlobColumnWhileThePicturesAreReplaced",
       [](Raw& r, bool) {
         r.exec("ALTER TABLE tc01 ADD COLUMN 旧图 BLOB");
         r.exec("UPDATE tc01 SET 旧图 = 图片");
         r.execBlob("UPDATE tc01 SET 图片 = ?", raw(7));
       },
       [](Raw& r, bool) { r.exec("UPDATE tc01 SET 图片 = 旧图 WHERE 序号 <= 3"); }},
      {"HeldInATempTableAcrossOneStart",
       [](Raw& r, bool) {
         r.exec("CREATE TEMP TABLE held AS SELECT * FROM tc01 WHERE 序号 <= 3");
         r.exec("DELETE FROM tc01 WHERE 序号 <= 3");
       },
       [](Raw& r, bool) { r.exec("INSERT INTO tc01 SELECT * FROM temp.held"); }},
      {"ATableWithoutRowidDeclaredLikeAPictureField",
       [](Raw& r, bool plain) {
         r.exec(plain ? "CREATE TABLE 其它 (序号 INTEGER PRIMARY KEY, 图片 BLOB) WITHOUT ROWID"
                      : "CREATE TABLE 其它 (序号 INTEGER PRIMARY KEY, 图片 LONGBINARY APART(1)) WITHOUT ROWID");
         r.execBlob("INSERT INTO 其它 VALUES (1, ?)", raw(71));
       },
       [](Raw& r, bool) {
         r.execBlob("INSERT INTO 其它 VALUES (2, ?)", raw(72));
         r.execBlob("UPDATE 其它 SET 图片 = ? WHERE 序号 = 1", raw(73));
       }},
      {"ThumbnailsEmptied",
       [](Raw& r, bool plain) {
         if (!plain) r.exec("DELETE FROM MSysQvThumbnails");
       }},
      {"TransformedToTextThenGivenGeneratedColumns",
       [](Raw& r, bool) {
         // sqlite-utils transform tc01 --type 图片 text, with a column of its own computed and stored
         rebuildWith(r, "tc01",
                     "(\"序号\" INTEGER, \"编号\" TEXT, \"大小\" FLOAT, \"规格\" TEXT, \"日期\" TEXT, \"图片\" TEXT, "
                     "\"备注\" TEXT, \"标签\" TEXT GENERATED ALWAYS AS ('#' || \"序号\") STORED)",
                     "rowid, 序号, 编号, 大小, 规格, 日期, 图片, 备注");
         r.exec("ALTER TABLE tc01 ADD COLUMN 长度 INTEGER GENERATED ALWAYS AS (length(图片) + 0) VIRTUAL");
       },
       [](Raw& r, bool) { r.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (40, ?)", raw(40)); }},
      {"NumberMadeTheIntegerPrimaryKey",
       [](Raw& r, bool) {
         // 序号 10, 20, ... becomes the rowid
         r.exec("UPDATE tc01 SET 序号 = 序号 * 10");
         rebuildWith(r, "tc01",
                     "([序号] INTEGER PRIMARY KEY, [编号] TEXT, [大小] FLOAT, [规格] TEXT, [日期] TEXT, [图片] FLOAT, "
                     "[备注] TEXT)",
                     "序号, 编号, 大小, 规格, 日期, 图片, 备注");
       },
       {},
       {},
       [](const QString& path) -> std::function<void()> {
         // the window shows row 20 while the program gives the table its declarations back
         dao::Database db = dao::OpenDatabase(path);
         dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 20");
         EXPECT_EQ(rs("备注").Value().toString(), QStringLiteral("r2"));
         return [path, db, rs]() mutable {
           EXPECT_EQ(rs("序号").Value().toLong(), 20);
           EXPECT_EQ(rs("备注").Value().toString(), QStringLiteral("r2"));
           rs.Edit();
           rs("备注") = Variant(QStringLiteral("改过"));
           rs.Update();
           Raw r(path);
           EXPECT_EQ(r.text("SELECT 备注 FROM tc01 WHERE 序号 = 20"), QStringLiteral("改过"));
           EXPECT_EQ(r.text("SELECT 备注 FROM tc01 WHERE 序号 = 30"), QStringLiteral("r3"));
           // 序号 is still the rowid
           EXPECT_EQ(r.number("SELECT count(*) FROM tc01 WHERE rowid IS NOT 序号"), 0);
           EXPECT_EQ(r.number("SELECT count(*) FROM pragma_table_info('tc01') WHERE name = '序号' AND pk = 1 AND "
                              "type = 'INTEGER'"),
                     1);
         };
       }},
      {"RebuiltWithConstraintsOfItsOwn",
       [](Raw& r, bool) {
         rebuildWith(r, "tc01",
                     "(\n"
                     "  [序号] FLOAT NOT NULL UNIQUE,\n"
                     "  `编号` TEXT COLLATE NOCASE CHECK (length(`编号`) <= 10),\n"
                     "  大小 REAL DEFAULT 0 CHECK (大小 >= 0),\n"
                     "  \"规格\" varchar(12) REFERENCES 规格表 (名称) ON DELETE SET NULL,\n"
                     "  [日期],\n"
                     "  [代码] TEXT COLLATE NOCASE UNIQUE CHECK (代码 <> ''), -- the tool's own, (with a comma)\n"
                     "  \"图片\" FLOAT /* a picture, 图片 TEXT */,\n"
                     "  [备注] TEXT,\n"
                     "  CONSTRAINT 号码 UNIQUE (序号, 编号),\n"
                     "  CHECK (序号 > 0)\n"
                     ")",
                     "rowid, 序号, 编号, 大小, 规格, 日期, 'c' || 序号, 图片, 备注",
                     "rowid, 序号, 编号, 大小, 规格, 日期, 代码, 图片, 备注");
       },
       {},
       {},
       readAsTheToolsBut({{"[序号] FLOAT", "[序号] LONG"},
                          {"`编号` TEXT", "`编号` TEXT(10)"},
                          {"大小 REAL", "大小 SINGLE"},
                          {"\"规格\" varchar(12)", "\"规格\" TEXT(12)"},
                          {"[日期],", "[日期] DATETIME,"},
                          {"\"图片\" FLOAT", "\"图片\" LONGBINARY APART(5)"},
                          {"[备注] TEXT", "[备注] TEXT(50)"}})},
      // Statements as tools and people write them, each read as SQLite reads
      // it: a type in quotes written against the name (and the constraint
      // after it), ...
      rebuiltAs("TypesInQuotesWrittenAgainstTheirNames",
                {{"序号\"NUMERIC\"NOT NULL", "序号 LONG NOT NULL"},
                 {"编号 TEXT", "编号 TEXT(10)"},
                 {"大小[DECIMAL]NOT NULL", "大小 SINGLE NOT NULL"},
                 {"规格 TEXT", "规格 TEXT(12)"},
                 {"日期'DATE'DEFAULT ''", "日期 DATETIME DEFAULT ''"},
                 {"图片\"NUMERIC\"", "图片 LONGBINARY APART(5)"},
                 {"备注 TEXT", "备注 TEXT(50)"}},
                "序号, 编号, ifnull(大小, 0), 规格, 日期, 图片, 备注", "序号, 编号, 大小, 规格, 日期, 图片, 备注"),
      // ... a column of the tool's own beside the picture field, named with
      // an ideographic space (to SQLite a name character) before its name, ...
      rebuiltAs("AColumnOfItsOwnNamedWithAnIdeographicSpaceBeforeThePictureFieldsName",
                {{"序号 INTEGER", "序号 LONG"},
                 {"编号 TEXT", "编号 TEXT(10)"},
                 {"大小 FLOAT", "大小 SINGLE"},
                 {"规格 TEXT", "规格 TEXT(12)"},
                 {"日期 TEXT", "日期 DATETIME"},
                 {"\u3000图片 INTEGER", "\u3000图片 INTEGER"},
                 {"图片 FLOAT", "图片 LONGBINARY APART(5)"},
                 {"备注 TEXT", "备注 TEXT(50)"}},
                "序号, 编号, 大小, 规格, 日期, 序号 * 100, 图片, 备注", "序号, 编号, 大小, 规格, 日期, \u3000图片, 图片, 备注"),
      // ... a CHECK that names its table, ...
      rebuiltAs("ACheckNamingItsTable", {{"序号 INTEGER", "序号 LONG"},
                                         {"编号 TEXT", "编号 TEXT(10)"},
                                         {"大小 REAL CHECK (tc01.大小 >= 0)", "大小 SINGLE CHECK (tc01.大小 >= 0)"},
                                         {"规格 TEXT", "规格 TEXT(12)"},
                                         {"日期 TEXT", "日期 DATETIME"},
                                         {"图片 FLOAT", "图片 LONGBINARY APART(5)"},
                                         {"备注 TEXT", "备注 TEXT(50)"}}),
      // ... a picture field of the type "BLOB GENERATED" (no generated
      // column), ...
      rebuiltAs("APictureFieldOfTheTypeBlobGenerated", {{"序号 FLOAT", "序号 LONG"},
                                                        {"编号 TEXT", "编号 TEXT(10)"},
                                                        {"大小 FLOAT", "大小 SINGLE"},
                                                        {"规格 TEXT", "规格 TEXT(12)"},
                                                        {"日期 TEXT", "日期 DATETIME"},
                                                        {"图片 BLOB GENERATED", "图片 LONGBINARY APART(5)"},
                                                        {"备注 TEXT", "备注 TEXT(50)"}}),
      // ... a picture field that is the table's only key, declared INTEGER
      // but descending, so no rowid, ...
      rebuiltAs("APictureFieldTheOnlyKeyDeclaredIntegerDescending",
                {{"序号 FLOAT", "序号 LONG"},
                 {"编号 TEXT", "编号 TEXT(10)"},
                 {"大小 FLOAT", "大小 SINGLE"},
                 {"规格 TEXT", "规格 TEXT(12)"},
                 {"日期 TEXT", "日期 DATETIME"},
                 {"图片 INTEGER PRIMARY KEY DESC", "图片 LONGBINARY APART(5) PRIMARY KEY DESC"},
                 {"备注 TEXT", "备注 TEXT(50)"}}),
      // ... the deferral of the foreign key before it written after the
      // picture field's type, ...
      rebuiltAs("AForeignKeysDeferralAfterThePictureFieldsType",
                {{"序号 FLOAT", "序号 LONG"},
                 {"编号 TEXT", "编号 TEXT(10)"},
                 {"大小 FLOAT", "大小 SINGLE"},
                 {"规格 TEXT REFERENCES 规格表 (名称)", "规格 TEXT(12) REFERENCES 规格表 (名称)"},
                 {"日期 TEXT", "日期 DATETIME"},
                 {"图片 BLOB DEFERRABLE INITIALLY DEFERRED", "图片 LONGBINARY APART(5) DEFERRABLE INITIALLY DEFERRED"},
                 {"备注 TEXT", "备注 TEXT(50)"}}),
      // ... and comments between the words of a type.
      rebuiltAs("CommentsBetweenTheWordsOfATypeName",
                {{"序号 FLOAT", "序号 LONG"},
                 {"编号 TEXT", "编号 TEXT(10)"},
                 {"大小 FLOAT", "大小 SINGLE"},
                 {"规格 TEXT", "规格 TEXT(12)"},
                 {"日期 DATE -- the day, (and) the time\n TIME", "日期 DATETIME -- the day, (and) the time\n "},
                 {"图片 LONG /* inner */ BLOB", "图片 LONGBINARY APART(5) /* inner */ "},
                 {"备注 TEXT", "备注 TEXT(50)"}}),
  };
  return all;
}

// A table's pictures as another program reads them: a number that names a
// store row is that row's bytes, bytes are themselves.
Album rawAlbum(const QString& path, const QString& table, bool store) {
  Album album;
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QString pictureOf =
      store ? QStringLiteral("CASE WHEN typeof(图片) IN ('integer', 'real') AND 图片 = CAST(图片 AS INTEGER) THEN "
                             "(SELECT bytes FROM MSysQvPictures WHERE id = CAST(图片 AS INTEGER)) "
                             "WHEN typeof(图片) = 'text' THEN (SELECT bytes FROM MSysQvPictures WHERE id = CAST(图片 AS INTEGER)) "
                             "WHEN typeof(图片) = 'blob' THEN 图片 END")
            : QStringLiteral("图片");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, QStringLiteral("SELECT 序号, %1 FROM \"%2\"").arg(pictureOf, table).toUtf8().constData(), -1, &st,
                     nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    album[sqlite3_column_int(st, 0)] =
        QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return album;
}

QStringList tablesOf(const QString& path) {
  Raw r(path);
  QStringList out;
  for (const QByteArray& n : r.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT GLOB 'MSysQv*' "
                                     "AND name NOT GLOB 'sqlite_*' ORDER BY name"))
    out << QString::fromUtf8(n);
  return out;
}

class OtherProgramsStatements : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("kwem.mdb");
    plain_ = dir_.filePath("plain.db");
    {
      Raw p(plain_);
      for (const char* t : {"tc01", "tc02"})
        p.exec(QStringLiteral("CREATE TABLE %1 (序号 INTEGER, 编号 TEXT, 大小 REAL, 规格 TEXT, 日期 TEXT, 备注 TEXT, "
                              "图片 BLOB)")
                   .arg(QLatin1String(t)));
    }
    dao::Database db = dao::CreateDatabase(path_);
    for (const char* t : {"tc01", "tc02"}) {
      db.Execute(QStringLiteral("CREATE TABLE %1").arg(QLatin1String(t)) + QString::fromUtf8(kAlbum));
      dao::Recordset rs = db.OpenRecordset(QLatin1String(t));
      const int base = QLatin1String(t) == QLatin1String("tc01") ? 0 : 20;
      for (int k = 1; k <= 6; ++k) {
        const QByteArray p = picture(base + k);
        rs.AddNew();
        rs("序号") = Variant(base + k);
        rs("备注") = Variant(QStringLiteral("r%1").arg(base + k));
        rs("图片").AppendChunk(p);
        rs("图片").SetThumbnail(thumbOf(p));
        rs.Update();
        rs.SetBookmark(rs.LastModified());
        Raw(plain_).execBlob(QStringLiteral("INSERT INTO %1 (rowid, 序号, 备注, 图片) VALUES (%2, %3, 'r%3', ?)")
                                 .arg(QLatin1String(t))
                                 .arg(rs.RowId())
                                 .arg(base + k),
                             p);
      }
    }
  }

  // Every table as the program reads it (its albums) or as another program
  // reads it (the rest); each album row's thumbnail checked against its
  // picture, and a worker able to store one for every stored picture.
  void expectModel(const char* when) {
    EXPECT_EQ(tablesOf(path_), QStringList(model_.keys())) << when;
    dao::Database db = dao::OpenDatabase(path_);
    auto reader = dao::PictureReader::Open(path_);
    for (const QString& t : model_.keys()) {
      Album seen;
      if (!qvdata::isAlbumTableName(t)) {
        seen = rawAlbum(path_, t, true);
      } else {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY 序号").arg(t));
        for (; !rs.EOF(); rs.MoveNext()) {
          dao::Field& f = rs("图片");
          EXPECT_EQ(f.Type(), dao::dbLongBinary) << when << " " << t.toStdString();
          const QByteArray bytes = f.GetChunk(0, f.FieldSize());
          const int number = rs("序号").Value().toLong();
          EXPECT_FALSE(seen.contains(number)) << when << " " << t.toStdString() << " " << number;
          seen[number] = bytes;
          // a worker's read gives the same bytes, and a thumbnail is its own
          const dao::PictureReader::Bytes read = reader->ReadPicture(t, "图片", rs.RowId());
          EXPECT_EQ(read.bytes, bytes) << when << " " << number;
          const QByteArray thumb = f.Thumbnail();
          if (!thumb.isEmpty()) {
            EXPECT_EQ(thumb, thumbOf(bytes)) << when << " " << t.toStdString() << " " << number;
          } else if (read.id.stored()) {
            EXPECT_TRUE(reader->StoreThumbnail(read.id, thumbOf(bytes))) << when << " " << number;
            EXPECT_EQ(f.Thumbnail(), thumbOf(bytes)) << when << " " << t.toStdString() << " " << number;
          }
        }
      }
      EXPECT_EQ(seen.keys(), model_[t].keys()) << when << " " << t.toStdString();
      for (auto it = model_[t].begin(); it != model_[t].end(); ++it)
        EXPECT_TRUE(seen.value(it.key()) == it.value()) << when << " " << t.toStdString() << " row " << it.key();
    }
  }

  // Stored pictures that nothing names (no integral number, no text of
  // exactly an id's digits, with or without ".0", in any column of any
  // table, no rowid), and thumbnails of store rows that are gone.
  int64_t unnamed() {
    Raw r(path_);
    QStringList values;
    for (const QString& t : tablesOf(path_)) {
      for (const QByteArray& c : r.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t)))
        values << QStringLiteral("SELECT CAST(\"%1\" AS INTEGER) FROM \"%2\" WHERE typeof(\"%1\") IN ('integer', 'real') "
                                 "AND \"%1\" = CAST(\"%1\" AS INTEGER) OR typeof(\"%1\") = 'text' AND \"%1\" GLOB '[1-9]*' "
                                 "AND (\"%1\" NOT GLOB '*[^0-9]*' OR \"%1\" GLOB '*.0' AND "
                                 "substr(\"%1\", 1, length(\"%1\") - 2) NOT GLOB '*[^0-9]*')")
                      .arg(QString::fromUtf8(c), t);
      if (r.number(QStringLiteral("SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND name = '%1' AND wr = 0").arg(t)) > 0)
        values << QStringLiteral("SELECT rowid FROM \"%1\"").arg(t);
    }
    const QString named = values.isEmpty() ? QStringLiteral("SELECT NULL WHERE 0") : values.join(" UNION ");
    return r.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id NOT IN (%1)").arg(named)) +
           r.number("SELECT count(*) FROM MSysQvThumbnails WHERE pic <> 0 AND pic NOT IN (SELECT id FROM MSysQvPictures)");
  }

  // What the plain copy holds after the same statements.
  void readPlain() {
    model_.clear();
    for (const QString& t : tablesOf(plain_)) model_[t] = rawAlbum(plain_, t, false);
  }

  void checkFile() {
    Raw r(path_);
    EXPECT_EQ(r.number("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
    // each album has its two triggers, however often the program started
    for (const QString& t : model_.keys())
      if (qvdata::isAlbumTableName(t))
        EXPECT_EQ(r.number(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1'").arg(t)), 2)
            << t.toStdString();
  }

  QTemporaryDir dir_;
  QString path_, plain_;
  Model model_;
};

TEST_P(OtherProgramsStatements, EveryRowKeepsExactlyItsPictureAndNothingIsLeftOver) {
  const Case& c = cases()[GetParam()];
  {
    // the other program's connections stay open across the program's first start
    Raw other(path_), otherPlain(plain_);
    c.before(other, false);
    c.before(otherPlain, true);
    readPlain();
    const std::function<void()> after = c.across ? c.across(path_) : std::function<void()>();
    qvtest::StartProgram(path_);
    if (after) after();
    expectModel("after one start");
    if (c.between) {
      c.between(other, false);
      c.between(otherPlain, true);
      readPlain();
    }
    if (c.after) {
      qvtest::StartProgram(path_);
      c.after(other, false);
      c.after(otherPlain, true);
      readPlain();
    }
  }
  if (!c.after) qvtest::StartProgram(path_);
  expectModel("after two starts");
  if (!c.between) EXPECT_EQ(unnamed(), 0) << "after two starts";
  checkFile();

  // the program's own edits: a new picture for the first row of each album,
  // the last row deleted, everything renumbered
  {
    dao::Database db = dao::OpenDatabase(path_);
    for (const QString& t : model_.keys()) {
      Album& album = model_[t];
      if (album.isEmpty() || !qvdata::isAlbumTableName(t)) continue;
      dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY 序号").arg(t));
      const QByteArray fresh = picture(900 + album.firstKey());
      rs.Edit();
      rs("图片").AppendChunk(fresh);
      rs("图片").SetThumbnail(thumbOf(fresh));
      rs.Update();
      album[album.firstKey()] = fresh;
      rs.MoveLast();
      rs.Delete();
      album.remove(album.lastKey());
      db.Execute(QStringLiteral("UPDATE [%1] SET 序号 = 序号 + 1000").arg(t));
      Album renumbered;
      for (auto it = album.begin(); it != album.end(); ++it) renumbered[it.key() + 1000] = it.value();
      album = renumbered;
    }
  }
  qvtest::StartProgram(path_);
  expectModel("after the program's edits and one start");
  qvtest::StartProgram(path_);
  expectModel("after the program's edits and two starts");
  EXPECT_EQ(unnamed(), 0) << "after the program's edits and two starts";
  checkFile();
}

INSTANTIATE_TEST_SUITE_P(Each, OtherProgramsStatements, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) { return std::string(cases()[p.param].name); });

// A reference copied into another database of the program (ATTACH, then
// INSERT ... SELECT) names nothing there: the copied rows have no picture
// in that file, never one of its own pictures.
TEST(ReferencesCopiedIntoAnotherFile, NameNothingThere) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.mdb"), b = dir.filePath("b.mdb");
  for (const QString& path : {a, b}) {
    dao::Database db = dao::CreateDatabase(path);
    db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
    for (int k = 1; k <= 3; ++k)
      db.Execute(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (?, ?)"),
                 {Variant(k), Variant(picture(path == a ? k : 100 + k))});
  }
  {
    Raw r(a);
    r.exec(QStringLiteral("ATTACH '%1' AS o").arg(b));
    r.exec("INSERT INTO o.tc01 (序号, 图片) SELECT 序号 + 10, 图片 FROM tc01");
  }
  qvtest::StartProgram(b);
  const Album seen = rawAlbum(b, "tc01", true);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(seen.value(k), picture(100 + k));
    EXPECT_TRUE(seen.value(10 + k).isEmpty()) << "row " << 10 + k << " shows a picture of the other file";
  }
  EXPECT_EQ(rawAlbum(a, "tc01", true).value(2), picture(2));
}

}  // namespace

namespace {

// A database of the program whose album tc01 holds row 1 ("a", picture 1).
void makeAlbumWithOnePicture(const QString& path) {
  dao::Database db = dao::CreateDatabase(path);
  db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  db.Execute(QStringLiteral("INSERT INTO tc01 (序号, 备注, 图片) VALUES (1, 'a', ?)"), {Variant(picture(1))});
}

// The picture of the row numbered n, read as the program reads it.
QByteArray pictureOf(dao::Database& db, const QString& table, int n) {
  dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE 序号 = ?").arg(table), {Variant(n)});
  if (rs.EOF()) return "<no row>";
  dao::Field& f = rs("图片");
  return f.GetChunk(0, f.FieldSize());
}

// Album tc01 as another program reads it: its statement, triggers and
// indexes, and its rows with their storage classes.
QList<QByteArray> tableState(const QString& path) {
  Raw r(path);
  QStringList columns;
  for (const QByteArray& c : r.column("SELECT name FROM pragma_table_info('tc01')"))
    columns << QStringLiteral("quote(\"%1\")").arg(QString::fromUtf8(c));
  QList<QByteArray> out = r.column("SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master "
                                   "WHERE tbl_name = 'tc01' ORDER BY name");
  out += r.column(QStringLiteral("SELECT rowid || ' ' || %1 FROM tc01 ORDER BY rowid").arg(columns.join(" || ' ' || ")));
  return out;
}

}  // namespace

// Another program renames an album; the program then makes a new album under
// the old name. Each keeps its own pictures, and bytes written into either by
// plain SQL go into the store.
TEST(RenamedAlbums, ANewAlbumUnderTheOldNameTakesNothingFromTheRenamedOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  makeAlbumWithOnePicture(path);
  Raw(path).exec("ALTER TABLE tc01 RENAME TO tc02");
  dao::Database db = dao::OpenDatabase(path);
  db.UsePictureStore();
  db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  db.Execute(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (1, ?)"), {Variant(picture(2))});
  {
    Raw r(path);
    r.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (2, ?)", picture(3));
    r.execBlob("INSERT INTO tc02 (序号, 图片) VALUES (2, ?)", picture(4));
    EXPECT_EQ(r.number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'integer'"), 2);
    EXPECT_EQ(r.number("SELECT count(*) FROM tc02 WHERE typeof(图片) = 'integer'"), 2);
  }
  db.Execute(QStringLiteral("DROP TABLE tc01"));
  db.Close();
  qvtest::StartProgram(path);
  qvtest::StartProgram(path);
  dao::Database again = dao::OpenDatabase(path);
  EXPECT_EQ(pictureOf(again, "tc02", 1), picture(1));
  EXPECT_EQ(pictureOf(again, "tc02", 2), picture(4));
  EXPECT_EQ(Raw(path).stored("MSysQvPictures"), 2);
}

// Bytes rewritten in place through incremental blob I/O fire no trigger, so
// the store row keeps its version and thumbnail; the README tells another
// program to drop the row's thumbnail after such a write, and from then on
// the new bytes are drawn and a new thumbnail belongs to them.
TEST(OtherProgramsBlobWrites, AThumbnailDroppedAfterABlobWriteGivesTheNewBytesTheirOwn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  dao::Database db = dao::CreateDatabase(path);
  db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  {
    dao::Recordset rs = db.OpenRecordset("tc01");
    rs.AddNew();
    rs("序号") = Variant(1);
    rs("图片").AppendChunk(picture(1));
    rs("图片").SetThumbnail(thumbOf(picture(1)));
    rs.Update();
  }
  dao::Recordset rs = db.OpenRecordset("tc01");
  const dao::PictureId before = rs("图片").Identity();
  ASSERT_TRUE(before.lasting());
  QByteArray changed = picture(1);
  changed[100] = static_cast<char>(changed[100] ^ 0x5a);
  {
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &h);
    sqlite3_blob* b = nullptr;
    ASSERT_EQ(sqlite3_blob_open(h, "main", "MSysQvPictures", "bytes", before.ref, 1, &b), SQLITE_OK);
    sqlite3_blob_write(b, changed.constData() + 100, 1, 100);
    sqlite3_blob_close(b);
    sqlite3_exec(h, QStringLiteral("DELETE FROM MSysQvThumbnails WHERE pic = %1").arg(before.ref).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
  EXPECT_FALSE(rs("图片").Identity().lasting());  // nothing drawn from memory either
  EXPECT_EQ(rs("图片").GetChunk(0, 1 << 20), changed);
  auto reader = dao::PictureReader::Open(path);
  const dao::PictureReader::Bytes p = reader->ReadPicture("tc01", "图片", rs.RowId());
  EXPECT_EQ(p.bytes, changed);
  EXPECT_TRUE(reader->StoreThumbnail(p.id, thumbOf(changed)));
  EXPECT_EQ(rs("图片").Thumbnail(), thumbOf(changed));
  EXPECT_NE(rs("图片").Identity(), before);
}

// Another program drops a picture field as the README says: the move
// triggers first, then the column. The next start leaves the table without
// triggers, and its other rows and fields as they were.
TEST(OtherProgramsDropColumns, APictureFieldDroppedAfterItsTriggersLeavesTheTableWorking) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  makeAlbumWithOnePicture(path);
  {
    Raw r(path);
    for (const QByteArray& t : r.column("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'tc01' "
                                        "AND name GLOB 'MSysQvMove_*'"))
      r.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(QString::fromUtf8(t)));
    r.exec("ALTER TABLE tc01 DROP COLUMN 图片");
  }
  qvtest::StartProgram(path);
  qvtest::StartProgram(path);
  Raw r(path);
  EXPECT_EQ(r.number("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'tc01'"), 0);
  EXPECT_EQ(r.text("SELECT 备注 FROM tc01 WHERE 序号 = 1"), QStringLiteral("a"));
  EXPECT_EQ(r.stored("MSysQvPictures"), 0);  // the dropped field's picture, unnamed at two starts
}

// A tool leaves an album whose picture field cannot take the program's
// declaration (a STRICT table, its references turned into text): while it
// stays so, no start deletes the pictures that text names, the reclaim goes
// on beside it (a picture nothing names goes at the second start), and once
// the tool makes it a plain table again the next start gives the
// declaration back and every row its picture.
TEST(RebuiltAlbums, ATableWaitingForItsDeclarationsKeepsItsPicturesAndTheReclaimGoesOn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  makeAlbumWithOnePicture(path);
  {
    dao::Database db = dao::OpenDatabase(path);
    db.Execute(QStringLiteral("CREATE TABLE tc02") + QString::fromUtf8(kAlbum));
    db.Execute(QStringLiteral("INSERT INTO tc02 (序号, 图片) VALUES (1, ?)"), {Variant(picture(2))});
  }
  qvtest::StartProgram(path);
  const char* columns = "(序号 INTEGER, 编号 TEXT, 大小 REAL, 规格 TEXT, 日期 TEXT, 图片 TEXT, 备注 TEXT)";
  {
    Raw r(path);
    rebuildWith(r, "tc01", (QByteArray(columns) + " STRICT").constData(), "序号, 编号, 大小, 规格, 日期, CAST(图片 AS TEXT), 备注",
                "序号, 编号, 大小, 规格, 日期, 图片, 备注");
    r.exec("DROP TABLE tc02");
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(qvtest::StartProgram(path).restored.isEmpty());
  EXPECT_EQ(Raw(path).stored("MSysQvPictures"), 1);  // tc01's, named by its text; tc02's went
  {
    Raw r(path);
    rebuildWith(r, "tc01", columns, "序号, 编号, 大小, 规格, 日期, 图片, 备注");
  }
  EXPECT_EQ(qvtest::StartProgram(path).restored, QStringList{"tc01"});
  dao::Database db = dao::OpenDatabase(path);
  EXPECT_EQ(pictureOf(db, "tc01", 1), picture(1));
}

// A tool's album whose statement cannot take the program's declarations as
// SQLite reads them: a STRICT table (it knows none of the program's type
// names), here with the pictures inside its rows, or a CHECK of the tool's
// own that keeps the picture field's references text, which the program's
// declaration would store as integers. Every start refuses it quietly,
// announces no pictures to move, leaves it exactly as the tool left it (its
// statement, triggers, and rows with their storage classes) and deletes no
// picture it names.
TEST(RebuiltAlbums, AStatementThatCannotTakeTheProgramsDeclarationsStaysExactlyAsTheToolLeftIt) {
  struct Refused {
    const char* columns;
    const char* picture;  // what the tool copies into the picture field
    bool namesAStoredPicture;
  };
  for (const Refused& c :
       {Refused{"(序号 INTEGER, 编号 TEXT, 大小 REAL, 规格 TEXT, 日期 TEXT, 图片 BLOB, 备注 TEXT) STRICT",
                "(SELECT bytes FROM MSysQvPictures WHERE id = 图片)", false},
        Refused{"(序号 FLOAT, 编号 TEXT, 大小 FLOAT, 规格 TEXT, 日期 FLOAT, 图片 TEXT CHECK (typeof(图片) = 'text'), 备注 TEXT)",
                "CAST(图片 AS TEXT)", true}}) {
    SCOPED_TRACE(c.columns);
    QTemporaryDir dir;
    const QString path = dir.filePath("kwem.mdb");
    makeAlbumWithOnePicture(path);
    qvtest::StartProgram(path);
    {
      Raw r(path);
      rebuildWith(r, "tc01", c.columns, QStringLiteral("序号, 编号, 大小, 规格, 日期, %1, 备注").arg(c.picture).toUtf8().constData(),
                  "序号, 编号, 大小, 规格, 日期, 图片, 备注");
    }
    const QList<QByteArray> before = tableState(path);
    ASSERT_EQ(before.size(), 2);
    for (int i = 0; i < 2; ++i) {
      dao::OpenDatabase(path).UsePictureStore();
      dao::StoreKeeper::Events events;
      events.progress = [](const dao::StoreKeeper::Progress& p) {
        EXPECT_TRUE(p.table.isEmpty()) << "pictures of " << p.table.toStdString() << " announced";
      };
      EXPECT_TRUE(
          dao::StoreKeeper::RunOnce(path, qvdata::ownTableStatement, dao::StoreKeeper::NewSession(), events).restored.isEmpty());
    }
    EXPECT_EQ(tableState(path), before);
    if (c.namesAStoredPicture) EXPECT_EQ(Raw(path).stored("MSysQvPictures"), 1);
  }
}

// A tool rebuilds an album with a conflict clause of its own on a number
// field or on the picture field, and two of its rows hold values that
// SQLite keeps apart in the untyped column but the program's type makes one
// (1 and the text "1"; a picture's id and its text). Whatever the clause,
// the start's conversion deletes no row (REPLACE would), leaves no text in a
// numeric field (IGNORE would) and holds nothing else up: the table stays
// exactly as the tool left it. Once the tool mends the collision, the next
// start gives the declarations back, with the tool's clause kept.
TEST(RebuiltAlbums, AConflictClauseOfTheToolsTakesNoRowWithTheConversion) {
  for (const char* clause : {"REPLACE", "IGNORE", "FAIL", "ROLLBACK", "ABORT"}) {
    for (const bool onPicture : {false, true}) {
      SCOPED_TRACE(std::string(clause) + (onPicture ? " on 图片" : " on 序号"));
      QTemporaryDir dir;
      const QString path = dir.filePath("kwem.mdb");
      makeAlbumWithOnePicture(path);
      dao::OpenDatabase(path).Execute(QStringLiteral("INSERT INTO tc01 (序号, 备注, 图片) VALUES (2, 'b', ?)"),
                                      {Variant(picture(2))});
      qvtest::StartProgram(path);
      const QString unique = QStringLiteral("UNIQUE ON CONFLICT ") + QLatin1String(clause);
      {
        Raw r(path);
        const QString columns = QStringLiteral("(序号 %1, 编号 TEXT, 大小 REAL, 规格 TEXT, 日期 TEXT, 图片 %2, 备注 TEXT)")
                                    .arg(onPicture ? QStringLiteral("INTEGER") : unique,
                                         onPicture ? unique : QStringLiteral("INTEGER"));
        rebuildWith(r, "tc01", columns.toUtf8().constData(), "序号, 编号, 大小, 规格, 日期, 图片, 备注");
        r.exec(onPicture ? QStringLiteral("INSERT INTO tc01 (序号, 备注, 图片) SELECT 3, '另一条记录', CAST(图片 AS TEXT) "
                                          "FROM tc01 WHERE 序号 = 1")
                         : QStringLiteral("INSERT INTO tc01 (序号, 备注) VALUES ('1', '另一条记录')"));
      }
      const QList<QByteArray> before = tableState(path);
      ASSERT_EQ(Raw(path).number("SELECT count(*) FROM tc01"), 3);
      // each start says which field and value keep the tool's declarations
      for (int i = 0; i < 2; ++i) {
        QList<dao::StoreKeeper::Refusal> refused;
        dao::StoreKeeper::Events events;
        events.refused = [&](const dao::StoreKeeper::Refusal& r) { refused << r; };
        EXPECT_TRUE(qvtest::StartProgram(path, events).restored.isEmpty());
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused[0].table, QStringLiteral("tc01"));
        EXPECT_EQ(refused[0].field, onPicture ? QStringLiteral("图片") : QStringLiteral("序号"));
        if (onPicture)
          EXPECT_EQ(refused[0].value, Raw(path).text("SELECT 图片 FROM tc01 WHERE 序号 = 1"));
        else
          EXPECT_EQ(refused[0].value, QStringLiteral("1"));
      }
      EXPECT_EQ(tableState(path), before);
      {
        Raw r(path);
        EXPECT_EQ(r.number("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
        EXPECT_EQ(r.stored("MSysQvPictures"), 2);
        r.exec("DELETE FROM tc01 WHERE 备注 = '另一条记录'");
      }
      EXPECT_EQ(qvtest::StartProgram(path).restored, QStringList{"tc01"});
      Raw r(path);
      EXPECT_TRUE(r.text("SELECT sql FROM sqlite_master WHERE name = 'tc01'").contains(unique));
      EXPECT_EQ(r.number("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
      dao::Database db = dao::OpenDatabase(path);
      EXPECT_EQ(pictureOf(db, "tc01", 1), picture(1));
      EXPECT_EQ(pictureOf(db, "tc01", 2), picture(2));
    }
  }
}
