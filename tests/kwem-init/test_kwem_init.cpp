// The default database: what the tool writes, read back through the
// database layer as the program reads it.
#include "builder.h"
#include "content.h"
#include "helprules.h"

#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/runtime/colour.h"
#include "support/default_db.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A Long Binary field read the way the program reads it: 16384 bytes at a time.
QByteArray readChunked(const dao::Field& field) {
  // For a 40000-byte field with kChunkSize 16384, this reads at offsets 0, 16384 and 32768. A
  // zero-size field gives an empty array.
  QByteArray bytes;
  const int64_t size = field.FieldSize();
  for (int64_t offset = 0; offset < size; offset += qvdata::kChunkSize)
    bytes += field.GetChunk(offset, qvdata::kChunkSize);
  return bytes;
}

QImage decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // The reader picks the format from the bytes. Undecodable data yields a null image, whose size
  // then fails the size checks.
  return QImageReader(&buffer).read();
}

// JPEG data starts with the marker bytes FF D8.
bool isJpeg(const QByteArray& b) { return b.size() > 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xD8; }

class DefaultDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ASSERT in SetUp ends the test before any use of db.
    ASSERT_TRUE(folder.isValid()) << "default database missing";
    // Each test gets its own copy of the database (see FreshProgramFoldersAreIndependentCopies),
    // so the DELETE statements below cannot leak into other tests.
    db = dao::OpenDatabase(folder.databasePath());
  }
  int count(const QString& table) const { return db.OpenRecordset(table).RecordCount(); }

  qvtest::FreshProgramFolder folder;
  dao::Database db;
};

}  // namespace

TEST_F(DefaultDatabase, TablesAndFieldTypes) {
  QStringList names;
  for (const dao::TableDef& table : db.TableDefs())
    if (!table.Name().startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive)) names << table.Name();
  EXPECT_EQ(names, qvdata::systemTableNames() + QStringList{QStringLiteral("tc00")});

  struct Expect {
    const char* table;
    const char* field;
    int type;
    int size;  // -1: not checked
  };
  const Expect expected[] = {
      {"tcsz", "当前像册", dao::dbText, 2},      {"tcsz", "显示标签", dao::dbBoolean, -1},
      {"tcsz", "幻灯延时", dao::dbLong, -1},     {"tcsz", "像册标题", dao::dbText, 50},
      {"tcsz", "颜色", dao::dbText, 1},          {"tcsz", "封面", dao::dbLongBinary, -1},
      {"tcsz", "帮助", dao::dbMemo, -1},         {"tcsz", "备份路径", dao::dbText, 255},
      {"tcsz", "处理提示", dao::dbBoolean, -1},  {"tcys", "序号", dao::dbText, 1},
      {"tcys", "方案名", dao::dbText, 20},       {"tcys", "内框", dao::dbText, 12},
      {"tcys", "主窗口", dao::dbLongBinary, -1}, {"tcan", "序号", dao::dbLong, -1},
      {"tcan", "编号", dao::dbText, 10},         {"tcan", "图册", dao::dbMemo, -1},
      {"tctb", "文件名", dao::dbText, 20},       {"tcbz", "标题", dao::dbText, 50},
      {"tccx", "编号", dao::dbText, 2},          {"tccx", "图宽", dao::dbSingle, -1},
      {"tccx", "标题", dao::dbMemo, -1},         {"tccx", "参数", dao::dbSingle, -1},
      {"pmtp", "规格", dao::dbText, 12},         {"tcbm", "表名", dao::dbText, 4},
      {"tcbm", "备注", dao::dbText, 255},        {"tc00", "序号", dao::dbLong, -1},
      {"tc00", "编号", dao::dbText, 10},         {"tc00", "大小", dao::dbSingle, -1},
      {"tc00", "规格", dao::dbText, 12},         {"tc00", "日期", dao::dbDate, -1},
      {"tc00", "图片", dao::dbLongBinary, -1},   {"tc00", "备注", dao::dbText, 50},
  };
  const dao::TableDefList tables = db.TableDefs();
  for (const Expect& e : expected) {
    // Tables and fields are looked up by name through the collections' call operators.
    const dao::FieldDef& field = tables(QString::fromUtf8(e.table)).Fields()(QString::fromUtf8(e.field));
    EXPECT_EQ(field.Type(), e.type) << e.table << "." << e.field;
    if (e.size >= 0) {
      EXPECT_EQ(field.Size(), e.size) << e.table << "." << e.field;
    }
  }
  // Fields keep their declared order (the field mapping of picture input pairs
  // fields by position).
  QStringList albumFields;
  for (const dao::FieldDef& field : tables(QStringLiteral("tc00")).Fields()) albumFields << field.Name();
  EXPECT_EQ(albumFields, (QStringList{QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("大小"),
                                      QStringLiteral("规格"), QStringLiteral("日期"), QStringLiteral("图片"),
                                      QStringLiteral("备注")}));
  // tcsz has 12 fields, more than the list checks. The count guards against extra or lost fields.
  EXPECT_EQ(tables(QStringLiteral("tcsz")).Fields().Count(), 12);
  EXPECT_EQ(tables(QStringLiteral("tc00")).Fields().Count(), 7);
  EXPECT_EQ(tables(QStringLiteral("tccx")).Fields().Count(), 7);
}

TEST_F(DefaultDatabase, SettingsRow) {
  dao::Recordset rs = db.OpenRecordset(QStringLiteral("tcsz"));
  ASSERT_EQ(rs.RecordCount(), 1);
  rs.MoveFirst();
  // The value must be a zero-length text, not Null; the next line rules Null out, since toString
  // alone cannot tell the two apart.
  EXPECT_EQ(rs(QStringLiteral("当前像册")).Value().toString(), QString());
  EXPECT_FALSE(rs(QStringLiteral("当前像册")).Value().isNull());
  EXPECT_FALSE(rs(QStringLiteral("显示标签")).Value().toBool());
  EXPECT_FALSE(rs(QStringLiteral("全屏显示")).Value().toBool());
  EXPECT_EQ(rs(QStringLiteral("幻灯延时")).Value().toLong(), 2000);
  EXPECT_TRUE(rs(QStringLiteral("幻灯循环")).Value().toBool());
  EXPECT_EQ(rs(QStringLiteral("像册标题")).Value().toString(), QStringLiteral("Qivora电子像册"));
  EXPECT_EQ(rs(QStringLiteral("颜色")).Value().toString(), QStringLiteral("0"));
  EXPECT_EQ(rs(QStringLiteral("备份路径")).Value().toString(), QString());
  EXPECT_TRUE(rs(QStringLiteral("处理工具条")).Value().toBool());
  EXPECT_TRUE(rs(QStringLiteral("处理提示")).Value().toBool());
  const QByteArray cover = readChunked(rs(QStringLiteral("封面")));
  EXPECT_TRUE(isJpeg(cover));
  // The cover must be a 640 × 480 JPEG.
  EXPECT_EQ(decode(cover).size(), QSize(640, 480));

  // The stored help text is the shipped one and keeps the rules with the stored topics.
  const QString help = rs(QStringLiteral("帮助")).Value().toString();
  EXPECT_EQ(help, kweminit::defaultHelpText());
  QList<kweminit::HelpTopic> topics;
  dao::Recordset tcbz = db.OpenRecordset(QStringLiteral("tcbz"));
  // Topics are read in recordset order, with each number and title kept as text.
  for (; !tcbz.EOF(); tcbz.MoveNext())
    topics.append({tcbz(QStringLiteral("编号")).Value().toString(), tcbz(QStringLiteral("标题")).Value().toString()});
  EXPECT_EQ(topics.size(), kweminit::defaultHelpTopics().size());
  // The stored text must pass the rules against the stored topics, not only the shipped list.
  EXPECT_TRUE(kweminit::checkHelpText(help, topics).isEmpty())
      << kweminit::checkHelpText(help, topics).join(QLatin1Char('\n')).toStdString();
}

TEST_F(DefaultDatabase, ColourSchemes) {
  dao::Recordset rs = db.OpenRecordset(QStringLiteral("tcys"));
  ASSERT_EQ(rs.RecordCount(), 6);
  const QStringList names = {QStringLiteral("默认"), QStringLiteral("蓝色"), QStringLiteral("紫色"),
                             QStringLiteral("橙色"), QStringLiteral("灰色"), QStringLiteral("自定义")};
  const QStringList colourFields = {QStringLiteral("窗体"), QStringLiteral("外框"), QStringLiteral("填充"),
                                    QStringLiteral("内框")};
  // Colours are stored as text such as "&H00C0C0C0&": "&H00", upper-case hex digits, then "&".
  // They must also parse through rt::ColorValue.
  const QRegularExpression colourText(QStringLiteral("^&H00[0-9A-F]+&$"));
  QStringList firstColours, lastColours;
  QByteArray firstPicture, lastPicture;
  QSet<QByteArray> pictures;
  // Rows are expected in stored order, with 序号 running "0" to "5".
  for (int i = 0; i < 6; ++i, rs.MoveNext()) {
    ASSERT_FALSE(rs.EOF());
    EXPECT_EQ(rs(QStringLiteral("序号")).Value().toString(), QString::number(i));
    EXPECT_EQ(rs(QStringLiteral("方案名")).Value().toString(), names[i]);
    QStringList colours;
    for (const QString& f : colourFields) {
      const QString text = rs(f).Value().toString();
      EXPECT_TRUE(colourText.match(text).hasMatch()) << i << " " << f.toStdString() << " " << text.toStdString();
      EXPECT_TRUE(rt::ColorValue(rt::Variant(text)).has_value());
      colours << text;
    }
    const QByteArray picture = readChunked(rs(QStringLiteral("主窗口")));
    EXPECT_TRUE(isJpeg(picture));
    // Each scheme's main-window picture is a 400 × 300 JPEG.
    EXPECT_EQ(decode(picture).size(), QSize(400, 300));
    pictures.insert(picture);
    if (i == 0) firstColours = colours, firstPicture = picture;
    if (i == 5) lastColours = colours, lastPicture = picture;
  }
  // Scheme "0" is the main window's designed colours, and "5" starts as its copy.
  EXPECT_EQ(firstColours, (QStringList{QStringLiteral("&H00C0C0C0&"), QStringLiteral("&H008000&"),
                                       QStringLiteral("&H00C000&"), QStringLiteral("&H00FFFF&")}));
  EXPECT_EQ(lastColours, firstColours);
  EXPECT_EQ(lastPicture, firstPicture);
  // Six pictures give five distinct ones. Schemes 0 and 5 share theirs, and the other four differ
  // from these and from each other.
  EXPECT_EQ(pictures.size(), 5);  // each other scheme has a picture of its own
}

TEST_F(DefaultDatabase, CategoryButtonsAndInterfacePictures) {
  dao::Recordset rs = db.OpenRecordset(QStringLiteral("tcan"));
  ASSERT_EQ(rs.RecordCount(), 7);
  const QStringList codes = {"v", "1", "2", "3", "4", "5", "6"};
  const QStringList names = {QStringLiteral("全选"), QStringLiteral("人物"), QStringLiteral("风景"),
                             QStringLiteral("建筑"), QStringLiteral("花卉"), QStringLiteral("动物"),
                             QStringLiteral("其他")};
  for (int i = 0; i < 7; ++i, rs.MoveNext()) {
    // 序号 runs from 1 to 7 and fixes the bar order, with "v" first.
    EXPECT_EQ(rs(QStringLiteral("序号")).Value().toLong(), i + 1);
    EXPECT_EQ(rs(QStringLiteral("编号")).Value().toString(), codes[i]);
    EXPECT_EQ(rs(QStringLiteral("名称")).Value().toString(), names[i]);
    EXPECT_EQ(rs(QStringLiteral("图册")).Value().toString(), QStringLiteral("tc00"));
    EXPECT_EQ(decode(readChunked(rs(QStringLiteral("图片")))).size(), QSize(100, 75)) << i;
  }
  // The main window's bar query finds all seven for the demo album.
  EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE Instr(图册, 'tc00') > 0 And not "
                                            "IsNull(图片) ORDER BY [序号]"))
                .RecordCount(),
            7);

  for (const char* name : {"ks", "sy"}) {
    dao::Recordset tb = db.OpenRecordset(QStringLiteral("SELECT * FROM tctb WHERE 文件名 = '%1'").arg(name));
    ASSERT_EQ(tb.RecordCount(), 1) << name;
    // The "ks" and "sy" pictures must be 108 × 17, and the count after the loop allows no other
    // rows.
    EXPECT_EQ(decode(readChunked(tb(QStringLiteral("图片")))).size(), QSize(108, 17)) << name;
  }
  EXPECT_EQ(count(QStringLiteral("tctb")), 2);
}

TEST_F(DefaultDatabase, CatalogueAndEmptyTables) {
  dao::Recordset rs = db.OpenRecordset(QStringLiteral("tcbm"));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs(QStringLiteral("序号")).Value().toLong(), 1);
  EXPECT_EQ(rs(QStringLiteral("表名")).Value().toString(), QStringLiteral("tc00"));
  EXPECT_EQ(rs(QStringLiteral("标题")).Value().toString(), QStringLiteral("演示"));
  EXPECT_EQ(rs(QStringLiteral("备注")).Value().toString(), QStringLiteral("演示图册"));
  // The editor table and pmtp start empty.
  EXPECT_EQ(count(QStringLiteral("tccx")), 0);
  EXPECT_EQ(count(QStringLiteral("pmtp")), 0);
}

// The statements the windows send, as they write them (double blanks
// included), against the shipped rows: each runs and finds what it should.
TEST_F(DefaultDatabase, TheWindowsStatementsFindTheShippedRows) {
  struct Case {
    const char* sql;
    int rows;
    const char* firstField;  // a field of the first row, and its text
    const char* firstValue;
  };
  // rows -1 means only "at least one row". A null firstField skips the value check. The 'V' and
  // 'TC00' cases require matching that ignores case against the stored "v" and "tc00". ORDER BY
  // [编号] must put "1" before "v". Rows 17 to 28 are the 12 without codes, and the date query must
  // find 4 coded rows, the first being 序号 1.
  const Case cases[] = {
      {"SELECT * FROM tcsz", 1, "颜色", "0"},
      {"SELECT * FROM tcys WHERE 序号 = '5'", 1, "方案名", "自定义"},
      {"SELECT * FROM tctb WHERE 文件名 = 'sy'", 1, "文件名", "sy"},
      {"SELECT * FROM tcan  WHERE 编号 = 'V'", 1, "名称", "全选"},
      {"SELECT * FROM tcan ORDER BY [编号]", 7, "编号", "1"},
      {"SELECT * FROM tcan ORDER BY [序号]", 7, "编号", "v"},
      {"SELECT * FROM tcan WHERE InStr(图册,'TC00') > 0", 7, "序号", "1"},
      {"SELECT * FROM tcan WHERE 名称 = '风景'", 1, "编号", "2"},
      {"SELECT * FROM tcbm  ORDER BY [序号]", 1, "表名", "tc00"},
      {"SELECT * FROM tcbm  WHERE 表名 = 'tc00'", 1, "标题", "演示"},
      {"SELECT * FROM tcbm WHERE LCase(表名) <> 'tc00'", 0, nullptr, nullptr},
      {"SELECT * FROM tc00 WHERE 序号 > 16", 12, "备注", "演示图片17"},
      {"SELECT * FROM tc00 WHERE isnull(编号) or 编号 = '' ", 12, "序号", "17"},
      {"SELECT * FROM tc00 WHERE InStr(编号,'2') > 0 And  DateValue(日期) < #2023-1-1# ORDER BY [序号]", 4, "序号", "1"},
      {"SELECT * FROM tcbz WHERE left(编号, 3) = '3.2'", -1, nullptr, nullptr},
      {"SELECT * FROM pmtp ORDER BY [序号]", 0, nullptr, nullptr},
      {"SELECT * FROM tccx WHERE 编号 = '01'", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const QString sql = QString::fromUtf8(c.sql);
    dao::Recordset rs;
    // A statement the engine rejects throws, which stops the test and names the statement.
    ASSERT_NO_THROW(rs = db.OpenRecordset(sql)) << c.sql;
    if (c.rows < 0) {
      EXPECT_GT(rs.RecordCount(), 0) << c.sql;
      continue;
    }
    EXPECT_EQ(rs.RecordCount(), c.rows) << c.sql;
    if (c.firstField && rs.RecordCount() > 0) {
      EXPECT_EQ(rs(QString::fromUtf8(c.firstField)).Value().toString(), QString::fromUtf8(c.firstValue)) << c.sql;
    }
  }
  // the editor's undo table is emptied with the windows' own statements
  EXPECT_NO_THROW(db.Execute(QStringLiteral("DELETE FROM [tccx] WHERE 编号 = '03'")));
  // Both deletes run on an empty table and must not throw.
  EXPECT_NO_THROW(db.Execute(QStringLiteral("DELETE FROM [tccx]")));
}

TEST_F(DefaultDatabase, DemoAlbum) {
  dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM tc00 ORDER BY [序号]"));
  ASSERT_EQ(rs.RecordCount(), 28);
  int portraits = 0, bitmaps = 0, doubleCodes = 0;
  QSet<QString> dates;
  QDateTime previous;
  // Rows 1 to 16 carry one or two category digits 1 to 6. Rows 17 to 28 carry none.
  for (int i = 1; i <= 28; ++i, rs.MoveNext()) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rs(QStringLiteral("序号")).Value().toLong(), i);
    const QString codes = rs(QStringLiteral("编号")).Value().toString();
    if (i <= 16) {
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-6]{1,2}$")).match(codes).hasMatch()) << codes.toStdString();
      if (codes.size() == 2) ++doubleCodes;
    } else {
      EXPECT_EQ(codes, QString());
    }
    const QByteArray picture = readChunked(rs(QStringLiteral("图片")));
    const QImage image = decode(picture);
    ASSERT_FALSE(image.isNull());
    // Exactly one picture is a bitmap ("BM" header). Every other picture must be JPEG.
    if (picture.startsWith("BM")) {
      ++bitmaps;
    } else {
      EXPECT_TRUE(isJpeg(picture));
    }
    // Exactly one picture is portrait (480 × 640). Every other picture is 640 × 480.
    if (image.size() == QSize(480, 640)) {
      ++portraits;
    } else {
      EXPECT_EQ(image.size(), QSize(640, 480));
    }
    // For example, "640 * 480": width, then height, separated by " * ".
    EXPECT_EQ(rs(QStringLiteral("规格")).Value().toString(),
              QStringLiteral("%1 * %2").arg(image.width()).arg(image.height()));
    // Size in KB: bytes / 1000, held as a single.
    EXPECT_EQ(rs(QStringLiteral("大小")).Value().toSingle(), float(picture.size() / 1000.0));
    EXPECT_EQ(rs(QStringLiteral("备注")).Value().toString(), QStringLiteral("演示图片%1").arg(i, 2, 10, QLatin1Char('0')));
    const QDateTime date = rs(QStringLiteral("日期")).Value().toDateTime();
    EXPECT_TRUE(date.isValid());
    if (i > 1) {
      // Dates rise strictly, which is also why the set must hold 28 distinct values.
      EXPECT_GT(date, previous);
    }
    previous = date;
    dates.insert(date.toString(Qt::ISODate));
  }
  EXPECT_EQ(portraits, 1);
  EXPECT_EQ(bitmaps, 1);
  EXPECT_GE(doubleCodes, 2);
  EXPECT_EQ(dates.size(), 28);
  // Dates are fixed, not taken from the clock.
  rs.MoveFirst();
  EXPECT_EQ(rs(QStringLiteral("日期")).Value().toDateTime(), QDateTime(QDate(2022, 3, 12), QTime(8, 30, 0)));
  // The main window fills its page pictures from the rows above 16.
  EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT * FROM tc00 WHERE 序号 > 16")).RecordCount(), 12);
}

TEST(KwemInitTool, WritesDatabaseAndPointerAndRefusesToOverwrite) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString database = dir.filePath(QStringLiteral("kwem.mdb"));
  QProcess tool;
  // KWEM_INIT_EXE is the tool's path, fixed when the test is built. The tool gets up to 60 s.
  tool.start(QStringLiteral(KWEM_INIT_EXE), {database});
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  ASSERT_TRUE(QFile::exists(database));
  // A run also writes s1.ico beside the database.
  ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("s1.ico"))));
  EXPECT_EQ(dao::OpenDatabase(database).OpenRecordset(QStringLiteral("tc00")).RecordCount(), 28);

  QFile file(database);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The hash lets the refused second run be checked for leaving the file byte for byte unchanged.
  const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  file.close();
  tool.start(QStringLiteral(KWEM_INIT_EXE), {database});
  ASSERT_TRUE(tool.waitForFinished(60000));
  // A second run on an existing database must fail, say why on stderr and leave the file alone.
  EXPECT_NE(tool.exitCode(), 0);
  EXPECT_FALSE(tool.readAllStandardError().isEmpty());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);

  // No argument: usage and a non-zero exit.
  tool.start(QStringLiteral(KWEM_INIT_EXE), {});
  ASSERT_TRUE(tool.waitForFinished(60000));
  // With no argument, the tool must exit with a non-zero code.
  EXPECT_NE(tool.exitCode(), 0);
}

TEST(KwemInitTool, KeepsAnExistingPointerAndRefusesMissingFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile pointer(dir.filePath(QStringLiteral("s1.ico")));
  ASSERT_TRUE(pointer.open(QIODevice::WriteOnly));
  // An s1.ico already present must come through writeDefaultDatabase unchanged.
  pointer.write("mine");
  pointer.close();
  QString error;
  ASSERT_TRUE(kweminit::writeDefaultDatabase(dir.filePath(QStringLiteral("kwem.mdb")), &error))
      << error.toStdString();
  ASSERT_TRUE(pointer.open(QIODevice::ReadOnly));
  EXPECT_EQ(pointer.readAll(), QByteArray("mine"));

  error.clear();
  // An existing database is refused through the error text, just as the tool refuses it.
  EXPECT_FALSE(kweminit::writeDefaultDatabase(dir.filePath(QStringLiteral("kwem.mdb")), &error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  // A missing folder fails and leaves no file behind.
  EXPECT_FALSE(kweminit::writeDefaultDatabase(dir.filePath(QStringLiteral("no/such/folder/kwem.mdb")), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no/such/folder/kwem.mdb"))));
}

TEST(KwemInitTool, FreshProgramFoldersAreIndependentCopies) {
  qvtest::FreshProgramFolder a;
  auto b = qvtest::FreshProgramFolder();
  ASSERT_TRUE(a.isValid());
  ASSERT_TRUE(b.isValid());
  EXPECT_NE(a.path(), b.path());
  EXPECT_TRUE(QFile::exists(a.filePath(QStringLiteral("s1.ico"))));
  {
    // The block closes this handle before the other databases are opened.
    dao::Database db = dao::OpenDatabase(a.databasePath());
    db.Execute(QStringLiteral("DELETE FROM [tcbm]"));
  }
  // Emptying tcbm in folder a must leave b's copy and the default database each with their one
  // row.
  EXPECT_EQ(dao::OpenDatabase(b.databasePath()).OpenRecordset(QStringLiteral("tcbm")).RecordCount(), 1);
  EXPECT_EQ(dao::OpenDatabase(qvtest::DefaultDatabasePath()).OpenRecordset(QStringLiteral("tcbm")).RecordCount(), 1);
}
