// The database layer on real SQLite files: opening, recordsets, fields,
// pictures in pieces, statements and table definitions.
#include "platform/dao/dao.h"
#include "print.h"
#include "support/error_of.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using rt::Variant;

// This column list is appended after "CREATE TABLE name" and begins with a space. It declares
// seven fields with the picture sixth; the text widths 10, 12 and 50 are checked by later tests.
const char* kAlbum =
    " ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))";

using qvtest::errorOf;

// The bytes are deterministic, so written and read-back data can be compared. Byte i is (i*31 +
// seed) mod 256: with seed 7, byte 0 is 7 and byte 1 is 38. Because 31 is odd, the sequence
// repeats every 256 bytes, and a different seed makes a distinguishable picture.
QByteArray pattern(int n, int seed = 7) {
  QByteArray b(n, Qt::Uninitialized);
  for (int i = 0; i < n; ++i) b[i] = static_cast<char>((i * 31 + seed) & 0xff);
  return b;
}

// Each test gets a fresh temporary directory holding a new kwem.mdb that already contains the
// empty table tc01.
class Dao : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("kwem.mdb");
    // CreateDatabase refuses an existing file, so the path has to be new each time; the fresh
    // temporary directory guarantees this.
    db_ = dao::CreateDatabase(path_);
    db_.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  }

  // Adds album rows (序号, 编号, 日期 text, 备注).
  void addRow(int xh, const Variant& bh, const char* date = "2003-9-30 10:00:00", const char* remark = "") {
    // A table recordset is opened per call, so each call appends exactly one row and leaves no
    // open recordset behind. The date is passed as text and converted by the field assignment.
    dao::Recordset rs = db_.OpenRecordset("tc01");
    rs.AddNew();
    rs("序号") = Variant(xh);
    rs("编号") = bh;
    rs("日期") = Variant(date);
    rs("备注") = Variant(remark);
    rs.Update();
  }

  // Stores bytes as the picture input does: the remainder first, then whole
  // pieces of 16384 bytes.
  static void storePieces(dao::Field& f, const QByteArray& bytes) {
    // The remainder goes first so that every later piece is exactly 16384 bytes. For 40000 bytes
    // the pieces are 7232, 16384 and 16384. For 32768 there is no remainder, so two whole pieces
    // are written. For 0 bytes nothing is appended.
    const int rest = bytes.size() % 16384;
    if (rest > 0) f.AppendChunk(bytes.left(rest));
    for (int off = rest; off < bytes.size(); off += 16384) f.AppendChunk(bytes.mid(off, 16384));
  }

  // Reads a field back as the picture loader does; counts the pieces read.
  static QByteArray readPieces(const dao::Field& f, int* pieces = nullptr) {
    // The first piece is always read, even for an empty field, so an empty picture counts as one
    // piece. Reading continues at each multiple of 16384 below the size: 16385 bytes take reads at
    // 0 and 16384, which is two pieces.
    const int64_t size = f.FieldSize();
    QByteArray out = f.GetChunk(0, 16384);
    int n = 1;
    for (int64_t off = 16384; off < size; off += 16384, ++n) out += f.GetChunk(off, 16384);
    if (pieces) *pieces = n;
    return out;
  }

  // Members are destroyed in reverse order, so db_ is closed before dir_ removes the directory and
  // its files.
  QTemporaryDir dir_;
  QString path_;
  dao::Database db_;
};

// ---- Opening --------------------------------------------------------------------

TEST_F(Dao, OpeningAMissingFileCreatesNothing) {
  const QString missing = dir_.filePath("none.mdb");
  // The failed open must leave neither the file nor a journal beside it.
  EXPECT_EQ(errorOf([&] { dao::OpenDatabase(missing); }), dao::kErrFileNotFound);
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_FALSE(QFile::exists(missing + "-journal"));
}

TEST_F(Dao, OpeningAFileThatIsNoDatabaseFails) {
  // Both a text file and a zero-length file are refused, and the content check below shows that
  // neither file was altered.
  for (const QByteArray& content : {QByteArray("this is a text file, not a database\n").repeated(200), QByteArray()}) {
    const QString p = dir_.filePath("other.mdb");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    EXPECT_EQ(errorOf([&] { dao::OpenDatabase(p); }), dao::kErrUnrecognizedFormat);
    QFile check(p);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), content);  // left as it was
  }
}

TEST_F(Dao, CreatingRefusesAnExistingFile) {
  // This targets the fixture's own file; the next line shows the refused call left its table
  // intact.
  EXPECT_EQ(errorOf([&] { dao::CreateDatabase(path_); }), dao::kErrDatabaseExists);
  EXPECT_NO_THROW(dao::OpenDatabase(path_).OpenRecordset("tc01"));
}

TEST_F(Dao, ASecondConnectionSeesCommittedRows) {
  // This second connection is opened before the row exists, and it still sees the row once the row
  // is written.
  dao::Database other = dao::OpenDatabase(path_);
  addRow(1, Variant("a"));
  dao::Recordset rs = other.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs("编号").Value(), Variant("a"));
  // a change through the second connection reaches the first
  rs.Edit();
  rs("编号") = Variant("b");
  rs.Update();
  EXPECT_EQ(db_.OpenRecordset("tc01")("编号").Value(), Variant("b"));
  // a rollback journal, not a write-ahead log beside the file
  EXPECT_FALSE(QFile::exists(path_ + "-wal"));
  EXPECT_FALSE(QFile::exists(path_ + "-journal"));  // gone once the change is written
}

TEST_F(Dao, ARecordsetOutlivesTheReplacedDatabase) {
  addRow(1, Variant("a"));
  addRow(2, Variant("b"));
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  // Replacing the Database object the recordset came from does not invalidate the recordset; it
  // keeps reading and writing, and the new object sees its change.
  db_ = dao::OpenDatabase(path_);  // the program's database variable gets a new object
  rs.MoveNext();
  EXPECT_EQ(rs("编号").Value(), Variant("b"));
  rs.Edit();
  rs("备注") = Variant("还能用");
  rs.Update();
  EXPECT_EQ(db_.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 2")("备注").Value(), Variant("还能用"));
}

// ---- Navigation ---------------------------------------------------------------------

TEST_F(Dao, NavigationCountsAndEnds) {
  // Rows are added with 序号 3, 2, 1 in that order. The sorted query therefore reads them reversed,
  // while the table recordset below yields 3 first.
  for (int i = 1; i <= 3; ++i) addRow(4 - i, Variant(QString::number(i)));
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  EXPECT_EQ(rs.RecordCount(), 3);  // exact without moving to the end
  EXPECT_EQ(rs.AbsolutePosition(), 0);
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{1}));
  rs.MoveLast();
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{3}));
  rs.MoveNext();
  EXPECT_TRUE(rs.EOF());
  EXPECT_FALSE(rs.BOF());
  // Positions are 0-based while on a row and -1 past either end.
  EXPECT_EQ(rs.AbsolutePosition(), -1);
  EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), dao::kErrNoCurrentRecord);
  EXPECT_EQ(errorOf([&] { rs("序号").Value(); }), dao::kErrNoCurrentRecord);
  rs.MoveFirst();
  rs.MovePrevious();
  EXPECT_TRUE(rs.BOF());
  EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), dao::kErrNoCurrentRecord);
  // From BOF, Move(2) lands on the second row, 序号 2. Move(-5) from there overshoots to BOF instead
  // of raising an error, unlike MovePrevious at BOF.
  rs.Move(2);
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{2}));
  rs.Move(-5);
  EXPECT_TRUE(rs.BOF());
  // table order is the order the rows were added
  dao::Recordset t = db_.OpenRecordset("tc01");
  EXPECT_EQ(t.Type(), dao::dbOpenTable);
  EXPECT_EQ(t("序号").Value(), Variant(int32_t{3}));
  // an empty recordset is at both ends
  dao::Recordset none = db_.OpenRecordset("SELECT * FROM tc01 WHERE 序号 > 10");
  EXPECT_TRUE(none.BOF() && none.EOF());
  EXPECT_EQ(none.RecordCount(), 0);
  EXPECT_EQ(errorOf([&] { none.MoveFirst(); }), dao::kErrNoCurrentRecord);
}

TEST_F(Dao, BookmarksAndPositions) {
  for (int i = 1; i <= 4; ++i) addRow(i, Variant("x"));
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号] DESC");
  // In descending order the positions 0 to 3 hold 4, 3, 2, 1, so position 2 is 序号 2. Position 4 is
  // past the last row and is rejected.
  rs.SetAbsolutePosition(2);
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{2}));
  const QByteArray mark = rs.Bookmark();
  rs.MoveFirst();
  rs.SetBookmark(mark);
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{2}));
  EXPECT_EQ(errorOf([&] { rs.SetBookmark(QByteArray("x")); }), dao::kErrBadBookmark);
  EXPECT_EQ(errorOf([&] { rs.SetAbsolutePosition(4); }), dao::kErrInvalidArgument);
}

TEST_F(Dao, DeletedRowsStayListedAndRefuseReading) {
  for (int i = 1; i <= 3; ++i) addRow(i, Variant("x"));
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  // This recordset is on a separate connection and holds only row 2, so its delete reaches the
  // first recordset through the file.
  dao::Recordset other = dao::OpenDatabase(path_).OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 2");
  other.Delete();
  EXPECT_EQ(errorOf([&] { other("序号").Value(); }), dao::kErrRecordDeleted);
  other.MoveNext();
  EXPECT_TRUE(other.EOF());
  // the first recordset still lists the row deleted elsewhere
  EXPECT_EQ(rs.RecordCount(), 3);
  rs.MoveNext();
  EXPECT_EQ(errorOf([&] { rs("序号").Value(); }), dao::kErrRecordDeleted);
  EXPECT_EQ(errorOf([&] { rs.Edit(); }), dao::kErrRecordDeleted);
  rs.MoveNext();
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{3}));
  // deleting through the recordset: the current row is gone, the next move goes on
  rs.MoveFirst();
  // Deleting row 1 through rs lowers its count, but row 2, deleted through the other connection,
  // still counts; that is why 2 remains.
  rs.Delete();
  EXPECT_EQ(errorOf([&] { rs("序号").Value(); }), dao::kErrRecordDeleted);
  rs.MoveNext();
  EXPECT_EQ(errorOf([&] { rs("序号").Value(); }), dao::kErrRecordDeleted);  // row 2, deleted elsewhere
  EXPECT_EQ(rs.RecordCount(), 2);
}

TEST_F(Dao, FindWithCriteriaAndNoMatch) {
  addRow(1, Variant("a"));
  addRow(2, Variant("bc"));
  addRow(3, Variant("A"));
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  rs.FindFirst("编号 = 'a'");
  EXPECT_FALSE(rs.NoMatch());
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{1}));
  // FindNext starts after the current row. "A" matches because comparisons ignore letter case.
  rs.FindNext("编号 = 'a'");
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{3}));  // letter case ignored
  rs.FindNext("编号 = 'a'");
  EXPECT_TRUE(rs.NoMatch());
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{3}));  // stays where it was
  rs.FindLast("InStr(编号, 'C') > 0");
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{2}));
  // The parameter is the text "1", yet it matches the LONG field 序号, so bound values are converted
  // for the comparison.
  rs.FindPrevious("序号 = ?", {Variant("1")});
  EXPECT_FALSE(rs.NoMatch());
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{1}));
  rs.FindFirst("序号 = 9");
  EXPECT_TRUE(rs.NoMatch());
  // An unknown field name in the criteria raises an error instead of setting NoMatch.
  EXPECT_EQ(errorOf([&] { rs.FindFirst("没有 = 1"); }), dao::kErrUnknownName);
}

// ---- Editing --------------------------------------------------------------------------

TEST_F(Dao, AddNewAppendsAndKeepsTheCurrentRow) {
  addRow(1, Variant("a"));
  addRow(2, Variant("b"));
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  EXPECT_EQ(rs.EditMode(), dao::dbEditNone);
  rs.AddNew();
  EXPECT_EQ(rs.EditMode(), dao::dbEditAdd);
  // A new row starts with every field Null until it is assigned.
  EXPECT_TRUE(rs("序号").Value().isNull());
  rs("序号") = Variant(0);
  rs.Update();
  EXPECT_EQ(rs.EditMode(), dao::dbEditNone);
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{1}));  // still the row current before AddNew
  rs.MoveLast();
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{0}));  // added rows show at the end
  // LastModified gives a bookmark to the row just added, wherever that row sorts.
  rs.SetBookmark(rs.LastModified());
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{0}));
  // an edit left pending is discarded by a move
  rs.MoveFirst();
  rs.Edit();
  EXPECT_EQ(rs.EditMode(), dao::dbEditInProgress);
  rs("编号") = Variant("z");
  EXPECT_EQ(rs("编号").Value(), Variant("z"));
  rs.MoveNext();
  rs.MovePrevious();
  EXPECT_EQ(rs.EditMode(), dao::dbEditNone);
  EXPECT_EQ(rs("编号").Value(), Variant("a"));
  EXPECT_EQ(errorOf([&] { rs.Update(); }), dao::kErrUpdateWithoutEdit);
  // With no edit pending, even assigning to a field is refused; the value is not silently held.
  EXPECT_EQ(errorOf([&] { rs("编号") = Variant("q"); }), dao::kErrUpdateWithoutEdit);
  rs.Edit();
  rs("编号") = Variant("y");
  rs.CancelUpdate();
  EXPECT_EQ(rs("编号").Value(), Variant("a"));
}

TEST_F(Dao, TextLongerThanItsFieldIsRefusedAtUpdate) {
  dao::Recordset rs = db_.OpenRecordset("tc01");
  rs.AddNew();
  rs("编号") = Variant("1234567890");  // exactly ten: fits
  // Fifty copies of one CJK character fit a field declared 50 wide, so the width limit counts
  // characters.
  rs("备注") = Variant(QString(50, QChar(0x6587)));
  rs.Update();
  rs.MoveFirst();
  rs.Edit();
  rs("编号") = Variant("12345678901");
  EXPECT_EQ(errorOf([&] { rs.Update(); }), dao::kErrFieldTooSmall);
  EXPECT_EQ(rs.EditMode(), dao::dbEditInProgress);  // the edit stays for the caller to cancel
  rs.CancelUpdate();
  EXPECT_EQ(rs("编号").Value(), Variant("1234567890"));
}

TEST_F(Dao, ComparisonsIgnoreLetterCase) {
  addRow(1, Variant("b"));
  addRow(2, Variant("A"));
  addRow(3, Variant("a"));
  addRow(4, Variant("C"));
  auto count = [&](const char* sql) { return db_.OpenRecordset(QString::fromUtf8(sql)).RecordCount(); };
  // 'a' matches both "A" and "a".
  EXPECT_EQ(count("SELECT * FROM tc01 WHERE 编号 = 'a'"), 2);
  EXPECT_EQ(count("SELECT * FROM tc01 WHERE InStr(编号,'c') > 0"), 1);
  EXPECT_EQ(count("SELECT * FROM tc01 WHERE 编号 Like 'A*'"), 2);
  // '?' matches any single character, so all four one-letter codes match.
  EXPECT_EQ(count("SELECT * FROM tc01 WHERE 编号 Like '?'"), 4);
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [编号], [序号]");
  QStringList order;
  for (; !rs.EOF(); rs.MoveNext()) order << rs("编号").Value().toString();
  // "A" and "a" compare equal, so the tie is broken by 序号: 2 comes before 3.
  EXPECT_EQ(order, QStringList({"A", "a", "b", "C"}));
}

// ---- Values -------------------------------------------------------------------------------

struct Assign {
  const char* field;
  Variant in;
  Variant out;   // value read back
  int error;     // or the error of the assignment
};

// Each row is a conversion rule. For example, " 1,234 " becomes 1234, 2.5 becomes 2 in a LONG,
// true becomes -1, 40000 overflows the 2-byte INTEGER, and a date at noon adds 0.5 to the day
// serial.
TEST_F(Dao, AssignmentsConvertAsTheEngineDoes) {
  db_.Execute("CREATE TABLE tv ([l] LONG,[i] INTEGER,[s] SINGLE,[d] DOUBLE,[b] BIT,[t] DATETIME,[x] TEXT(20),[m] MEMO,[p] LONGBINARY)");
  const Assign cases[] = {
      {"l", Variant("12"), Variant(int32_t{12}), 0},
      {"l", Variant(" 1,234 "), Variant(int32_t{1234}), 0},
      {"l", Variant(2.5), Variant(int32_t{2}), 0},
      {"l", Variant(true), Variant(int32_t{-1}), 0},
      {"l", Variant("abc"), Variant(), dao::kErrConversion},
      {"l", Variant(""), Variant(), dao::kErrConversion},
      {"l", Variant(3e10), Variant(), dao::kErrNumericOverflow},
      {"i", Variant("40000"), Variant(), dao::kErrNumericOverflow},
      {"s", Variant("12.345"), Variant(12.345f), 0},
      {"s", Variant(1.0 / 3.0), Variant(static_cast<float>(1.0 / 3.0)), 0},
      {"d", Variant("1,234.567"), Variant(1234.567), 0},
      {"b", Variant(true), Variant(true), 0},
      {"b", Variant("False"), Variant(false), 0},
      {"b", Variant(int32_t{5}), Variant(true), 0},
      {"b", Variant("maybe"), Variant(), dao::kErrConversion},
      {"t", Variant("2003-10-1"), Variant(rt::DateSerial{37895.0}), 0},
      {"t", Variant("2003-10-01 12:00:00"), Variant(rt::DateSerial{37895.5}), 0},
      {"t", Variant(rt::DateSerial{37895.25}), Variant(rt::DateSerial{37895.25}), 0},
      {"t", Variant("not a date"), Variant(), dao::kErrConversion},
      {"x", Variant(12.5), Variant("12.5"), 0},
      {"x", Variant(int32_t{7}), Variant("7"), 0},
      {"x", Variant(""), Variant(""), 0},
      {"x", Variant(), Variant::Null(), 0},
      {"m", Variant("012"), Variant("012"), 0},
      {"p", Variant(QByteArray("\x00\x01\xff", 3)), Variant(QByteArray("\x00\x01\xff", 3)), 0},
      {"p", Variant(int32_t{1}), Variant(), dao::kErrConversion},
  };
  for (const Assign& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.in.toString().toStdString());
    dao::Recordset rs = db_.OpenRecordset("tv");
    rs.AddNew();
    // A failed assignment leaves the AddNew pending, so it is cancelled before the next case opens
    // its own recordset.
    if (c.error) {
      EXPECT_EQ(errorOf([&] { rs(c.field) = c.in; }), c.error);
      rs.CancelUpdate();
      continue;
    }
    rs(c.field) = c.in;
    rs.Update();
    // Added rows appear at the end while the current row stays put, so MoveLast reaches the row
    // just written.
    rs.MoveLast();
    EXPECT_EQ(rs(c.field).Value(), c.out);
  }
}

TEST_F(Dao, StoredFormsOfDatesBooleansAndText) {
  db_.Execute("CREATE TABLE tv ([b] BIT,[t] DATETIME,[x] TEXT(20))");
  dao::Recordset rs = db_.OpenRecordset("tv");
  rs.AddNew();
  rs("b") = Variant(true);
  rs("t") = Variant("2003-10-1 8:05:09");
  rs("x") = Variant("");
  rs.Update();
  // typeof and the concatenations read the stored forms directly. Such an expression query opens
  // as a snapshot.
  dao::Recordset raw = db_.OpenRecordset("SELECT typeof(b) AS tb, b + 0 AS vb, t || '' AS vt, typeof(x) AS tx FROM tv");
  EXPECT_EQ(raw.Type(), dao::dbOpenSnapshot);
  // A true boolean is stored as -1, not 1.
  EXPECT_EQ(raw("vb").Value().toLong(), -1);
  // The date is stored as zero-padded text, so "8:05:09" becomes "08:05:09".
  EXPECT_EQ(raw("vt").Value(), Variant("2003-10-01 08:05:09"));
  EXPECT_EQ(raw("tx").Value(), Variant("text"));  // "" stays "", not Null
}

// ---- Pictures in pieces ------------------------------------------------------------------

class Chunks : public Dao, public ::testing::WithParamInterface<int> {};

TEST_P(Chunks, RoundTripInPiecesOf16384) {
  // The sizes cover empty, shorter than one piece, exactly one piece, one byte over, and exactly
  // two pieces.
  const int n = GetParam();
  const QByteArray bytes = pattern(n);
  {
    dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
    rs.AddNew();
    rs("序号") = Variant(1);
    storePieces(rs("图片"), bytes);
    rs.Update();
  }
  dao::Recordset rs = dao::OpenDatabase(path_).OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  EXPECT_EQ(rs("图片").FieldSize(), n);
  int pieces = 0;
  EXPECT_EQ(readPieces(rs("图片"), &pieces), bytes);
  // For n = 16385, (16385 + 16383) / 16384 = 2 pieces; for n = 0, readPieces still counts its
  // single read.
  EXPECT_EQ(pieces, n == 0 ? 1 : (n + 16383) / 16384);
  // Reading at or past the end returns an empty array, not an error.
  EXPECT_TRUE(rs("图片").GetChunk(n, 16384).isEmpty());
  EXPECT_TRUE(rs("图片").GetChunk(n + 100000, 16384).isEmpty());
  if (n > 0) {
    EXPECT_EQ(rs("图片").GetChunk(n - 1, 16384), bytes.right(1));
  }
  EXPECT_EQ(rs("备注").Value().isNull(), true);  // the small fields still read beside a picture
}

INSTANTIATE_TEST_SUITE_P(Sizes, Chunks, ::testing::Values(0, 100, 16384, 16385, 32768));

TEST_F(Dao, FirstAppendAfterEditReplacesLaterOnesAppend) {
  dao::Recordset rs = db_.OpenRecordset("tc01");
  rs.AddNew();
  rs("图片").AppendChunk(pattern(20000, 1));
  rs.Update();
  rs.MoveFirst();
  rs.Edit();
  // The first AppendChunk after Edit replaces the stored 20000 bytes, and the second appends to
  // it, giving 4 + 5 = 9 bytes.
  rs("图片").AppendChunk("new-");
  rs("图片").AppendChunk("bytes");
  EXPECT_EQ(rs("图片").FieldSize(), 9);  // the pending value
  rs.Update();
  EXPECT_EQ(rs("图片").FieldSize(), 9);
  EXPECT_EQ(rs("图片").GetChunk(0, 16384), QByteArray("new-bytes"));
  EXPECT_EQ(rs("图片").Value(), Variant(QByteArray("new-bytes")));
  // whole-value assignment, and Null
  rs.Edit();
  rs("图片") = Variant(pattern(300));
  rs.Update();
  EXPECT_EQ(readPieces(rs("图片")), pattern(300));
  rs.Edit();
  rs("图片") = Variant::Null();
  rs.Update();
  // A Null picture reports size 0 and yields no bytes.
  EXPECT_EQ(rs("图片").FieldSize(), 0);
  EXPECT_TRUE(rs("图片").GetChunk(0, 16384).isEmpty());
}

TEST_F(Dao, ReadingPiecesDoesNotBlockOtherConnections) {
  addRow(1, Variant("a"));
  dao::Recordset rs = db_.OpenRecordset("tc01");
  rs.Edit();
  rs("图片") = Variant(pattern(100000));
  rs.Update();
  // a reader stops half way through the picture ...
  EXPECT_EQ(rs("图片").GetChunk(0, 16384).size(), 16384);
  // ... and another connection can still write
  dao::Database other = dao::OpenDatabase(path_);
  // The delete succeeds despite the unfinished read, and a later piece read reports the row as
  // deleted.
  other.Execute("DELETE FROM [tc01] WHERE 序号 = ?", {Variant(1)});
  EXPECT_EQ(other.RecordsAffected(), 1);
  EXPECT_EQ(errorOf([&] { rs("图片").GetChunk(16384, 16384); }), dao::kErrRecordDeleted);
}

// A page drawn by the main window leaves a picture read half way on its
// connection; the data control of another window, on a connection of its
// own, then adds and changes rows with pictures.
TEST_F(Dao, APictureReadHalfWayLocksNoOtherConnectionOut) {
  addRow(1, Variant("a"));
  {
    dao::Recordset rs = db_.OpenRecordset("tc01");
    rs.Edit();
    rs("图片") = Variant(pattern(100000));
    rs.Update();
  }
  dao::Recordset page = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  ASSERT_EQ(page("图片").GetChunk(0, 16384), pattern(100000).left(16384));

  dao::Recordset control = dao::OpenDatabase(path_).OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  control.AddNew();
  control("序号") = Variant(2);
  storePieces(control("图片"), pattern(50000, 3));
  EXPECT_NO_THROW(control.Update());
  control.MoveFirst();
  control.Edit();
  control("备注") = Variant("改过");
  EXPECT_NO_THROW(control.Update());

  // the first connection reads on, and sees the other's changes
  EXPECT_EQ(readPieces(page("图片")), pattern(100000));
  EXPECT_EQ(page("备注").Value(), Variant("改过"));
  page.Requery();
  EXPECT_EQ(page.RecordCount(), 2);
  page.MoveLast();
  EXPECT_EQ(readPieces(page("图片")), pattern(50000, 3));
}

// Another program copying an older, smaller database over the open file
// (a manual restore while the program runs) makes reads fail or return the
// new file's data; it never brings the process down.
TEST_F(Dao, AFileReplacedUnderAReaderIsNoCrash) {
  addRow(1, Variant("a"));
  {
    dao::Recordset rs = db_.OpenRecordset("tc01");
    rs.Edit();
    rs("图片") = Variant(pattern(400000));
    rs.Update();
  }
  const QString older = dir_.filePath("older.mdb");
  // The older database has the same table but no rows, so after the copy both connections must
  // count 0 rows.
  dao::CreateDatabase(older).Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  QFile olderFile(older);
  ASSERT_TRUE(olderFile.open(QIODevice::ReadOnly));
  const QByteArray olderBytes = olderFile.readAll();

  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  ASSERT_EQ(rs("图片").GetChunk(0, 16384).size(), 16384);
  QFile live(path_);
  // The live file is truncated and overwritten in place while the recordset is part way through a
  // 400000-byte picture.
  ASSERT_TRUE(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(live.write(olderBytes), olderBytes.size());
  live.close();
  // Errors from the remaining piece reads are swallowed, since failing and returning new data are
  // both acceptable; only a crash would fail the test.
  for (int64_t off = 16384; off < 400000; off += 16384) {
    try {
      rs("图片").GetChunk(off, 16384);
    } catch (const dao::DaoError&) {
    }
  }
  // the open connection, and a fresh one, find the restored database
  EXPECT_EQ(db_.OpenRecordset("tc01").RecordCount(), 0);
  EXPECT_EQ(dao::OpenDatabase(path_).OpenRecordset("tc01").RecordCount(), 0);
}

// ---- Statements and recordset kinds ------------------------------------------------------

TEST_F(Dao, TheWindowsStatementsRun) {
  // Rows 9 and 10 share a date but differ only in an empty versus a Null 编号, which the filters
  // below tell apart.
  addRow(7, Variant("ab"), "2003-9-30 23:59:59");
  addRow(8, Variant("b"), "2003-10-1 00:00:00");
  addRow(9, Variant(""), "2003-9-1");
  addRow(10, Variant::Null(), "2003-9-1");
  auto rows = [&](const char* sql) {
    QList<int> out;
    dao::Recordset rs = db_.OpenRecordset(QString::fromUtf8(sql));
    for (; !rs.EOF(); rs.MoveNext()) out << rs("序号").Value().toLong();
    return out;
  };
  EXPECT_EQ(rows("SELECT * FROM tc01 WHERE InStr(编号,'a') > 0 And  DateValue(日期) < #2003-10-1# And 序号 = 7 ORDER BY [序号]"),
            QList<int>({7}));
  // DateValue drops the time, so rows 9 and 10 on 2003-9-1 are not greater than that date, while
  // 23:59:59 on 9-30 still sorts before 10-1.
  EXPECT_EQ(rows("SELECT * FROM tc01 WHERE  DateValue(日期) > #2003-9-1# ORDER BY [序号]"), QList<int>({7, 8}));
  EXPECT_EQ(rows("SELECT * FROM tc01 WHERE isnull(编号) or 编号 = '' "), QList<int>({9, 10}));
  // Both the empty code and the Null code fail <>, leaving only 7 and 8.
  EXPECT_EQ(rows("SELECT * FROM tc01 WHERE 编号 <> '' "), QList<int>({7, 8}));
  EXPECT_EQ(rows("SELECT * FROM tc01 ORDER BY [序号] DESC"), QList<int>({10, 9, 8, 7}));
  EXPECT_EQ(rows("SELECT 序号, [编号] FROM tc01 WHERE 序号 > 8 ORDER BY 序号 DESC"), QList<int>({10, 9}));

  db_.Execute("CREATE TABLE tcan ([序号] LONG,[编号] TEXT(10),[名称] TEXT(50),[图册] MEMO,[图片] LONGBINARY)");
  db_.Execute("INSERT INTO tcan ([序号],[编号],[图册],[图片]) VALUES (1, 'v', 'TC00tc01', X'FF')");
  db_.Execute("INSERT INTO tcan ([序号],[编号],[图册]) VALUES (2, '1', 'tc00')");
  // 'TC00tc01' contains tc00 when case is ignored. Row 2 is excluded because it has no picture.
  EXPECT_EQ(rows("SELECT * FROM tcan WHERE Instr(图册, 'tc00') > 0 And not IsNull(图片) ORDER BY [序号]"), QList<int>({1}));
  db_.Execute("CREATE TABLE tccx ([编号] TEXT(2),[标签] TEXT(255))");
  db_.Execute("INSERT INTO tccx VALUES ('03', 'x')");
  db_.Execute("DELETE FROM [tccx] WHERE 编号 = '03'");
  EXPECT_EQ(db_.RecordsAffected(), 1);
  db_.Execute("CREATE TABLE tc05 ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))");
  // Creating a table a second time fails, and after DROP both the table name and a SELECT from it
  // report the missing table.
  EXPECT_EQ(errorOf([&] { db_.Execute("CREATE TABLE tc05 ([a] LONG)"); }), dao::kErrTableExists);
  db_.Execute("DROP TABLE [tc05]");
  EXPECT_EQ(errorOf([&] { db_.OpenRecordset("tc05"); }), dao::kErrNoSuchTable);
  EXPECT_EQ(errorOf([&] { db_.OpenRecordset("SELECT * FROM tc05"); }), dao::kErrNoSuchTable);
}

TEST_F(Dao, JetFunctionsInStatements) {
  struct F {
    const char* expr;
    Variant value;
  };
  // InStr returns a 1-based position or 0. Its start argument 2 skips the first 'a' and finds 'A'
  // at 4. An empty search string gives 1, except in an empty source, which gives 0. Len counts
  // characters, so two CJK characters give 2. True is -1. In Like, '%' matches only itself, '#'
  // matches a digit and '[!…]' negates a class.
  const F cases[] = {
      {"InStr('abcA', 'A')", Variant(int64_t{1})},
      {"InStr(2, 'abcA', 'a')", Variant(int64_t{4})},
      {"InStr('abc', '')", Variant(int64_t{1})},
      {"InStr('abc', 'z')", Variant(int64_t{0})},
      {"InStr('', '')", Variant(int64_t{0})},
      {"Mid('abcdef', 2, 3)", Variant("bcd")},
      {"Mid('abcdef', 5)", Variant("ef")},
      {"Left('abc', 2) & Right('abc', 2)", Variant("abbc")},
      {"Len('中文')", Variant(int64_t{2})},
      {"Trim('  a ')", Variant("a")},
      {"LCase('AbC') & UCase('AbC')", Variant("abcABC")},
      {"DateValue('2003-10-01 12:30:00')", Variant("2003-10-01 00:00:00")},
      {"DateValue(#2003-10-1 23:59:59#) < #2003-10-2#", Variant(int64_t{1})},
      {"'a' Like 'A*'", Variant(int64_t{1})},
      {"'a1' Like '?#'", Variant(int64_t{1})},
      {"'ab' Like 'a'", Variant(int64_t{0})},
      {"'b' Like '[a-c]' And 'd' Like '[!a-c]'", Variant(int64_t{1})},
      {"'50%' Like '50%'", Variant(int64_t{1})},
      {"'500' Like '50%'", Variant(int64_t{0})},
      {"IsNull(Null) And Not IsNull('')", Variant(int64_t{1})},
      {"True", Variant(int64_t{-1})},
  };
  for (const F& f : cases) {
    dao::Recordset rs = db_.OpenRecordset(QStringLiteral("SELECT ") + QString::fromUtf8(f.expr) + QStringLiteral(" AS v"));
    EXPECT_EQ(rs("v").Value(), f.value) << f.expr;
  }
  // the runtime's argument errors fail the statement
  for (const char* expr : {"Mid('abc', 0)", "Left('abc', -1)", "InStr(0, 'abc', 'a')"})
    EXPECT_NE(errorOf([&] { db_.OpenRecordset(QStringLiteral("SELECT ") + QString::fromUtf8(expr) + QStringLiteral(" AS v")); }), 0)
        << expr;
}

TEST_F(Dao, ValuesFromUsersAreBoundNotSpliced) {
  // The remark contains a quote and statement text. Because it is bound through ?, the later count
  // of 1 shows it was matched as data and the table still exists.
  addRow(1, Variant("a"), "2003-9-30", "a'); DROP TABLE tc01; --");
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 WHERE 备注 = ?", {Variant("a'); DROP TABLE tc01; --")});
  EXPECT_EQ(rs.RecordCount(), 1);
  // A placeholder without a value is an error, not a Null comparison.
  EXPECT_EQ(errorOf([&] { db_.OpenRecordset("SELECT * FROM tc01 WHERE 编号 = ?"); }), dao::kErrTooFewParameters);
  dao::Recordset byName = db_.OpenRecordset("SELECT * FROM " + dao::Bracket("tc01") + " ORDER BY " + dao::Bracket("序号"));
  EXPECT_EQ(byName.RecordCount(), 1);
}

TEST_F(Dao, JoinsAndAggregatesAreReadOnly) {
  addRow(1, Variant("a"));
  addRow(2, Variant("a"));
  dao::Recordset count = db_.OpenRecordset("SELECT Count(*) AS n FROM tc01");
  // Aggregates can be read by field index; 0 is the only column here.
  EXPECT_EQ(count(0).Value().toLong(), 2);
  EXPECT_FALSE(count.Updatable());
  EXPECT_EQ(errorOf([&] { count.Edit(); }), dao::kErrReadOnly);
  dao::Recordset distinct = db_.OpenRecordset("SELECT DISTINCT 编号 FROM tc01");
  EXPECT_EQ(distinct.RecordCount(), 1);
  // The column of a DISTINCT query keeps the text type of its source field.
  EXPECT_EQ(distinct("编号").Type(), dao::dbText);
  EXPECT_EQ(errorOf([&] { distinct.AddNew(); }), dao::kErrReadOnly);
}

TEST_F(Dao, TableDefsInCreationOrderWithJetTypes) {
  db_.Execute("CREATE TABLE tcsz ([当前像册] TEXT(2),[显示标签] BIT,[幻灯延时] LONG,[帮助] MEMO,[封面] LONGBINARY,[i] INTEGER,[d] DOUBLE)");
  db_.Execute("CREATE TABLE tcbm ([序号] LONG,[表名] TEXT(4))");
  const dao::TableDefList defs = db_.TableDefs();
  QStringList names;
  for (const dao::TableDef& t : defs) names << t.Name();
  // Tables are listed in creation order, not sorted by name.
  EXPECT_EQ(names, QStringList({"tc01", "tcsz", "tcbm"}));
  struct F {
    const char* name;
    int type;
    int size;
  };
  const F album[] = {{"序号", dao::dbLong, 4},     {"编号", dao::dbText, 10}, {"大小", dao::dbSingle, 4},
                     {"规格", dao::dbText, 12},    {"日期", dao::dbDate, 8},  {"图片", dao::dbLongBinary, 0},
                     {"备注", dao::dbText, 50}};
  // The lookup "TC01" finds tc01, so table names are matched without regard to letter case.
  const auto& tc01 = defs("TC01").Fields();
  ASSERT_EQ(tc01.Count(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(tc01[i].Name(), QString::fromUtf8(album[i].name));
    EXPECT_EQ(tc01[i].Type(), album[i].type);
    EXPECT_EQ(tc01[i].Size(), album[i].size);
  }
  // BIT reports size 1 and INTEGER size 2; MEMO and LONGBINARY report 0, like the album's picture
  // field.
  const F settings[] = {{"当前像册", dao::dbText, 2}, {"显示标签", dao::dbBoolean, 1}, {"幻灯延时", dao::dbLong, 4},
                        {"帮助", dao::dbMemo, 0},     {"封面", dao::dbLongBinary, 0},  {"i", dao::dbInteger, 2},
                        {"d", dao::dbDouble, 8}};
  const auto& tcsz = defs("tcsz").Fields();
  ASSERT_EQ(tcsz.Count(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(tcsz[i].Name(), QString::fromUtf8(settings[i].name));
    EXPECT_EQ(tcsz[i].Type(), settings[i].type);
    EXPECT_EQ(tcsz[i].Size(), settings[i].size);
  }
  // a recordset shows the same fields in the same order
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01");
  ASSERT_EQ(rs.Fields().Count(), 7);
  EXPECT_EQ(rs(5).Name(), "图片");
  EXPECT_EQ(rs.Fields("编号").Size(), 10);
  EXPECT_EQ(errorOf([&] { rs("没有"); }), dao::kErrItemNotFound);
  EXPECT_EQ(errorOf([&] { defs("没有"); }), dao::kErrItemNotFound);
}

TEST_F(Dao, CloneAndRequery) {
  addRow(1, Variant("a"));
  addRow(2, Variant("b"));
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 WHERE 编号 <> 'z' ORDER BY [序号]");
  // The clone keeps its own current row, so moving it leaves rs on its first row.
  dao::Recordset copy = rs.Clone();
  copy.MoveLast();
  EXPECT_EQ(copy("序号").Value(), Variant(int32_t{2}));
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{1}));  // its own current row
  db_.Execute("INSERT INTO tc01 ([序号],[编号]) VALUES (0, 'c')");
  EXPECT_EQ(rs.RecordCount(), 2);  // the rows are fixed at open ...
  rs.Requery();                    // ... until the query runs again
  EXPECT_EQ(rs.RecordCount(), 3);
  // After Requery the new row with 序号 0 sorts first and becomes the current row.
  EXPECT_EQ(rs("序号").Value(), Variant(int32_t{0}));
  dao::Recordset snap = db_.OpenRecordset("SELECT DISTINCT 编号 FROM tc01");
  // Find is refused on a DISTINCT snapshot, although the earlier sorted query supported it.
  EXPECT_EQ(errorOf([&] { snap.FindFirst("编号 = 'a'"); }), dao::kErrNotSupported);
  // A default-constructed recordset is bound to nothing, so any move reports an invalid object.
  dao::Recordset nothing;
  EXPECT_EQ(errorOf([&] { nothing.MoveFirst(); }), dao::kErrObjectInvalid);
}

TEST_F(Dao, ANewDatabaseWithoutTablesOpens) {
  const QString p = dir_.filePath("new.mdb");
  dao::CreateDatabase(p);
  EXPECT_EQ(dao::OpenDatabase(p).TableDefs().Count(), 0);
}

TEST_F(Dao, TransactionsCommitAndRollBack) {
  db_.BeginTrans();
  addRow(1, Variant("a"));
  // The rollback discards the row added inside the transaction.
  db_.Rollback();
  EXPECT_EQ(db_.OpenRecordset("tc01").RecordCount(), 0);
  db_.BeginTrans();
  addRow(1, Variant("a"));
  db_.CommitTrans();
  // A fresh connection sees the committed row, so the commit reached the file.
  EXPECT_EQ(dao::OpenDatabase(path_).OpenRecordset("tc01").RecordCount(), 1);
}

}  // namespace

namespace {

// An insert that names no fields fills them in their declared order, although
// the picture field is stored behind the others.
TEST_F(Dao, InsertWithoutFieldListFollowsDeclaredOrder) {
  // The seven values follow kAlbum's declared order: the picture bytes are sixth, and "2 * 2" is
  // plain text for 规格.
  db_.Execute("INSERT INTO tc01 VALUES (?,?,?,?,?,?,?)",
              {Variant(3), Variant("a"), Variant(1.5f), Variant("2 * 2"), Variant("2003-10-1"),
               Variant(QByteArray("BMxx")), Variant("备注三")});
  db_.Execute("CREATE TABLE tc02" + QString::fromUtf8(kAlbum));
  // SELECT * with no field list copies the rows in the same declared order into tc02.
  db_.Execute("INSERT INTO [tc02] SELECT * FROM tc01");
  for (const char* table : {"tc01", "tc02"}) {
    dao::Recordset rs = db_.OpenRecordset(table);
    ASSERT_EQ(rs.RecordCount(), 1) << table;
    EXPECT_EQ(rs("序号").Value().toLong(), 3) << table;
    EXPECT_EQ(rs("图片").GetChunk(0, 16), QByteArray("BMxx")) << table;
    EXPECT_EQ(rs("备注").Value().toString(), QString::fromUtf8("备注三")) << table;
  }
}

}  // namespace
