/*
 * Builds a new default database file from generated content, and a pointer cursor file beside it.
 * writeDefaultDatabase checks the path and the help text, creates the database, runs the system
 * table statements and the demo album's create statement, fills each table through the write
 * helpers inside one transaction, then commits, closes and writes the cursor. Helpers report their
 * own failures by throwing BuildError, while database failures arrive as rt::RuntimeError.
 * writeDefaultDatabase catches both, deletes the file if it had been created, and returns false
 * with a message.
 */
#include "builder.h"

#include "content.h"
#include "helprules.h"
#include "pictures.h"

#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/runtime/colour.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace kweminit {

namespace {

// A failure of one building step, with the message for the user.
struct BuildError : std::runtime_error {
  // QString::toStdString yields UTF-8, and writeDefaultDatabase reads what() back with fromUtf8,
  // so the Chinese message survives the round trip.
  explicit BuildError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Stores bytes into a Long Binary field the way the program does: in pieces
// of 16384 bytes through AppendChunk.
void storeChunked(dao::Field& field, const QByteArray& bytes) {
  // Example: 40000 bytes are appended as pieces at offsets 0, 16384 and 32768, of 16384, 16384 and
  // 7232 bytes. Empty bytes make no AppendChunk call at all.
  for (qsizetype offset = 0; offset < bytes.size(); offset += qvdata::kChunkSize)
    field.AppendChunk(bytes.mid(offset, qvdata::kChunkSize));
}

// Encodes at quality 80 and treats an empty result as a failure, so no empty picture is ever
// stored.
QByteArray jpegOrFail(const QImage& image, const char* what) {
  QByteArray bytes = encodeJpeg(image, 80);
  if (bytes.isEmpty()) throw BuildError(QStringLiteral("无法生成JPEG图片（%1）").arg(QString::fromLatin1(what)));
  return bytes;
}

// Writes the single settings row. The colour scheme is the text "0", the same number
// writeColourSchemes gives the standard scheme.
void writeSettings(const dao::Database& db, const QString& help) {
  namespace f = qvdata::settings;
  dao::Recordset rs = db.OpenRecordset(qvdata::kSettingsTable);
  rs.AddNew();
  rs(f::kCurrentAlbum) = rt::Variant(QString());
  rs(f::kShowLabels) = rt::Variant(false);
  rs(f::kFullScreen) = rt::Variant(false);
  rs(f::kSlideDelay) = rt::Variant(int32_t(kDefaultSlideDelay));
  rs(f::kSlideLoop) = rt::Variant(true);
  rs(f::kTitle) = rt::Variant(kDefaultTitle);
  rs(f::kColourScheme) = rt::Variant(QStringLiteral("0"));
  storeChunked(rs(f::kCover), jpegOrFail(drawCover(), "cover"));
  rs(f::kHelp) = rt::Variant(help);
  rs(f::kBackupPath) = rt::Variant(QString());
  rs(f::kEditorToolbar) = rt::Variant(true);
  rs(f::kEditorHints) = rt::Variant(true);
  rs.Update();
}

// Writes one row per scheme, with each colour stored as the text of its BGR value.
void writeColourSchemes(const dao::Database& db) {
  namespace f = qvdata::scheme;
  dao::Recordset rs = db.OpenRecordset(qvdata::kColourSchemeTable);
  QByteArray standardPreview;
  for (const ColourScheme& scheme : colourSchemes()) {
    QByteArray preview;
    // The copy is made only if scheme "0" came earlier in colourSchemes(). Otherwise the user's
    // scheme gets its own freshly drawn preview.
    if (scheme.number == f::kUserScheme && !standardPreview.isEmpty())
      preview = standardPreview;  // the user's scheme starts as a copy of "0"
    else
      preview = jpegOrFail(drawMainWindowPreview(scheme.colours), "scheme preview");
    if (scheme.number == QStringLiteral("0")) standardPreview = preview;
    rs.AddNew();
    rs(f::kNumber) = rt::Variant(scheme.number);
    rs(f::kName) = rt::Variant(scheme.name);
    rs(f::kWindow) = rt::Variant(rt::ColorText(rt::QColorToBgr(scheme.colours.window)));
    rs(f::kOuterFrame) = rt::Variant(rt::ColorText(rt::QColorToBgr(scheme.colours.outerFrame)));
    rs(f::kFill) = rt::Variant(rt::ColorText(rt::QColorToBgr(scheme.colours.fill)));
    rs(f::kInnerFrame) = rt::Variant(rt::ColorText(rt::QColorToBgr(scheme.colours.innerFrame)));
    storeChunked(rs(f::kPreview), preview);
    rs.Update();
  }
}

// Writes one row per category button, each pointing at the demo album.
void writeButtons(const dao::Database& db) {
  namespace f = qvdata::button;
  dao::Recordset rs = db.OpenRecordset(qvdata::kButtonTable);
  for (const CategoryButton& button : categoryButtons()) {
    rs.AddNew();
    rs(f::kNumber) = rt::Variant(int32_t(button.number));
    rs(f::kCode) = rt::Variant(button.code);
    rs(f::kName) = rt::Variant(button.name);
    rs(f::kAlbums) = rt::Variant(qvdata::kDemoAlbum);
    storeChunked(rs(f::kPicture), jpegOrFail(drawButtonPicture(button.pictureIndex), "button"));
    rs.Update();
  }
}

void writeInterfacePictures(const dao::Database& db) {
  namespace f = qvdata::ifpicture;
  dao::Recordset rs = db.OpenRecordset(qvdata::kInterfacePictureTable);
  // Two rows are written: the inactive back image first, then the active one.
  for (const auto& [name, active] : {std::pair{f::kBackInactive, false}, std::pair{f::kBackActive, true}}) {
    rs.AddNew();
    rs(f::kFileName) = rt::Variant(name);
    storeChunked(rs(f::kPicture), jpegOrFail(drawBackImage(active), "back image"));
    rs.Update();
  }
}

// Only number and title are stored here. The help body itself goes into the settings row.
void writeHelpTopics(const dao::Database& db, const QList<HelpTopic>& topics) {
  namespace f = qvdata::helptopic;
  dao::Recordset rs = db.OpenRecordset(qvdata::kHelpTopicTable);
  for (const HelpTopic& topic : topics) {
    rs.AddNew();
    rs(f::kNumber) = rt::Variant(topic.number);
    rs(f::kTitle) = rt::Variant(topic.title);
    rs.Update();
  }
}

// Writes the single catalogue row that lists the demo album table under its title and remark.
void writeCatalogue(const dao::Database& db) {
  namespace f = qvdata::catalogue;
  dao::Recordset rs = db.OpenRecordset(qvdata::kCatalogueTable);
  rs.AddNew();
  rs(f::kNumber) = rt::Variant(int32_t(1));
  rs(f::kTableName) = rt::Variant(qvdata::kDemoAlbum);
  rs(f::kTitle) = rt::Variant(QStringLiteral("演示"));
  rs(f::kRemark) = rt::Variant(QStringLiteral("演示图册"));
  rs.Update();
}

void writeDemoAlbum(const dao::Database& db) {
  namespace f = qvdata::album;
  dao::Recordset rs = db.OpenRecordset(qvdata::kDemoAlbum);
  for (const DemoPicture& row : demoPictures()) {
    // Portrait rows are drawn 480 by 640, all others 640 by 480.
    const QSize size = row.portrait ? QSize(480, 640) : QSize(640, 480);
    const QImage image = drawScene(row.scene, row.seed, size);
    const QByteArray bytes = row.bmp ? encodeBmp(image) : encodeJpeg(image, 80);
    if (bytes.isEmpty()) throw BuildError(QStringLiteral("无法生成演示图片%1").arg(row.number));
    rs.AddNew();
    rs(f::kNumber) = rt::Variant(int32_t(row.number));
    rs(f::kCodes) = rt::Variant(row.codes);
    // Size in KB with three decimals: bytes / 1000.
    rs(f::kSize) = rt::Variant(float(double(bytes.size()) / 1000.0));
    rs(f::kPixels) = rt::Variant(QStringLiteral("%1 * %2").arg(size.width()).arg(size.height()));
    rs(f::kDate) = rt::Variant(row.date);
    storeChunked(rs(f::kPicture), bytes);
    rs(f::kRemark) = rt::Variant(row.remark);
    rs.Update();
  }
}

void writeCursor(const QString& folder) {
  const QString path = QDir(folder).filePath(qvdata::kCursorFile);
  if (QFileInfo::exists(path)) return;  // never overwrite the user's pointer
  const QByteArray bytes = encodeIco(drawHandPointer());
  if (bytes.isEmpty()) throw BuildError(QStringLiteral("无法生成鼠标指针文件“%1”").arg(path));
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves no partial cursor file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw BuildError(QStringLiteral("无法写入“%1”").arg(path));
}

}  // namespace

// Returns true on success. error may be null, in which case the failure message is dropped.
bool writeDefaultDatabase(const QString& path, QString* error) {
  const auto fail = [error](const QString& message) {
    if (error) *error = message;
    return false;
  };
  if (path.isEmpty()) return fail(QStringLiteral("没有给出数据库文件的路径"));
  const QFileInfo info(path);
  // An existing file is refused rather than overwritten or added to.
  if (info.exists()) return fail(QStringLiteral("文件“%1”已经存在，不能覆盖").arg(path));
  if (!info.absoluteDir().exists())
    return fail(QStringLiteral("文件夹“%1”不存在").arg(info.absolutePath()));

  // The help text must keep every rule the help window's jumps rely on.
  const QString help = defaultHelpText();
  const QList<HelpTopic> topics = defaultHelpTopics();
  const QStringList problems = checkHelpText(help, topics);
  if (!problems.isEmpty())
    return fail(QStringLiteral("帮助文字不符合要求：\n") + problems.join(QLatin1Char('\n')));

  // Only a file this call created is deleted on failure; if CreateDatabase itself throws, nothing
  // at path is touched.
  bool created = false;
  try {
    dao::Database db = dao::CreateDatabase(path);
    created = true;
    // All table writes share one transaction. A throw skips CommitTrans and goes straight to the
    // catch.
    db.BeginTrans();
    for (const QString& statement : qvdata::systemTableStatements()) db.Execute(statement);
    db.Execute(qvdata::albumCreateStatement(qvdata::kDemoAlbum));
    writeSettings(db, help);
    writeColourSchemes(db);
    writeButtons(db);
    writeInterfacePictures(db);
    writeHelpTopics(db, topics);
    writeCatalogue(db);
    writeDemoAlbum(db);
    db.CommitTrans();
    db.Close();
    // The cursor is written after the database is closed. A failure here still deletes the
    // finished database, because created is already true.
    writeCursor(info.absolutePath());
  } catch (const rt::RuntimeError& e) {
    // Reports the runtime error's number and message.
    if (created) QFile::remove(path);
    return fail(QStringLiteral("写入数据库失败（错误 %1）：%2").arg(e.number()).arg(e.message()));
  } catch (const std::exception& e) {
    if (created) QFile::remove(path);
    return fail(QString::fromUtf8(e.what()));
  }
  return true;
}

}  // namespace kweminit
