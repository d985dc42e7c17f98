// Names shared by every window: the database file, its tables and fields,
// the statements that create the tables, and the temporary files.
//
// Table and field names are the database's own (Chinese field names); the
// constants below only give them a name in code so that a typo becomes a
// compile error instead of a run-time "item not found".
#pragma once

#include <QString>
#include <QStringList>

namespace qvdata {

// ---- Files -----------------------------------------------------------------

// The database in the program folder.
inline const QString kDatabaseFile = QStringLiteral("kwem.mdb");
// The mouse pointer over the category buttons, in the program folder.
inline const QString kCursorFile = QStringLiteral("s1.ico");
// Backup batch files: "bf.bat" in the program folder, "hf.bat" beside the backup.
inline const QString kBackupBatch = QStringLiteral("bf.bat");
inline const QString kRestoreBatch = QStringLiteral("hf.bat");

// Temporary files, relative to the working directory (the program folder).
// A picture field written out to be loaded (deleted after loading, or renamed
// to an exported file's name or to kImportPictureFile).
inline const QString kTempPictureFile = QStringLiteral("ls.tmp");
// The editor's picture on its way into a field.
inline const QString kTempEditorFile = QStringLiteral("ls0.tmp");
// A source picture read for its size during the import from another database.
inline const QString kImportPictureFile = QStringLiteral("ls.jpg");

// Pictures are moved between fields and files in pieces of this many bytes.
inline constexpr int kChunkSize = 16384;

// ---- Tables ------------------------------------------------------------------

inline const QString kSettingsTable = QStringLiteral("tcsz");        // one row of settings
inline const QString kColourSchemeTable = QStringLiteral("tcys");    // colour schemes "0".."5"
inline const QString kButtonTable = QStringLiteral("tcan");          // category buttons
inline const QString kInterfacePictureTable = QStringLiteral("tctb");  // "ks", "sy"
inline const QString kHelpTopicTable = QStringLiteral("tcbz");       // help sub-topics
inline const QString kUndoTable = QStringLiteral("tccx");            // editor undo steps
inline const QString kPagePictureTable = QStringLiteral("pmtp");     // main window page pictures
inline const QString kCatalogueTable = QStringLiteral("tcbm");       // album catalogue
inline const QString kDemoAlbum = QStringLiteral("tc00");            // the demo album table

// Album tables are "tc" and two digits.
inline const QString kAlbumPrefix = QStringLiteral("tc");

// ---- Fields ------------------------------------------------------------------

// Album table (tc00, tc01, ...).
namespace album {
inline const QString kNumber = QStringLiteral("序号");   // LONG: picture number, display order
inline const QString kCodes = QStringLiteral("编号");    // TEXT(10): category codes, one character each
inline const QString kSize = QStringLiteral("大小");     // SINGLE: file size in KB, three decimals
inline const QString kPixels = QStringLiteral("规格");   // TEXT(12): "W * H"
inline const QString kDate = QStringLiteral("日期");     // DATETIME
inline const QString kPicture = QStringLiteral("图片");  // LONGBINARY: the image file's bytes
inline const QString kRemark = QStringLiteral("备注");   // TEXT(50)
}  // namespace album

// Settings row (tcsz).
namespace settings {
inline const QString kCurrentAlbum = QStringLiteral("当前像册");   // TEXT(2): table name without "tc"
inline const QString kShowLabels = QStringLiteral("显示标签");     // BIT
inline const QString kFullScreen = QStringLiteral("全屏显示");     // BIT
inline const QString kSlideDelay = QStringLiteral("幻灯延时");     // LONG: milliseconds
inline const QString kSlideLoop = QStringLiteral("幻灯循环");      // BIT
inline const QString kTitle = QStringLiteral("像册标题");          // TEXT(50): main title
inline const QString kColourScheme = QStringLiteral("颜色");       // TEXT(1): scheme number
inline const QString kCover = QStringLiteral("封面");              // LONGBINARY: cover picture
inline const QString kHelp = QStringLiteral("帮助");               // MEMO: the whole help text
inline const QString kBackupPath = QStringLiteral("备份路径");     // TEXT(255)
inline const QString kEditorToolbar = QStringLiteral("处理工具条");  // BIT
inline const QString kEditorHints = QStringLiteral("处理提示");      // BIT
}  // namespace settings

// Colour schemes (tcys).
namespace scheme {
inline const QString kNumber = QStringLiteral("序号");        // TEXT(1): "0".."5"
inline const QString kName = QStringLiteral("方案名");        // TEXT(20)
inline const QString kWindow = QStringLiteral("窗体");        // colour text: window background
inline const QString kOuterFrame = QStringLiteral("外框");    // colour text: outer frame border
inline const QString kFill = QStringLiteral("填充");          // colour text: outer frame fill
inline const QString kInnerFrame = QStringLiteral("内框");    // colour text: inner frame border
inline const QString kPreview = QStringLiteral("主窗口");     // LONGBINARY: preview picture
// The only scheme the user may change.
inline const QString kUserScheme = QStringLiteral("5");
}  // namespace scheme

// Category buttons (tcan).
namespace button {
inline const QString kNumber = QStringLiteral("序号");    // LONG: order
inline const QString kCode = QStringLiteral("编号");      // TEXT(10): one-character code
inline const QString kName = QStringLiteral("名称");      // TEXT(50)
inline const QString kAlbums = QStringLiteral("图册");    // MEMO: table names back to back
inline const QString kPicture = QStringLiteral("图片");   // LONGBINARY: 100 x 75 pixels
// The button that selects all pictures.
inline const QString kAllCode = QStringLiteral("v");
}  // namespace button

// Interface pictures (tctb).
namespace ifpicture {
inline const QString kFileName = QStringLiteral("文件名");  // TEXT(20): "ks" or "sy"
inline const QString kPicture = QStringLiteral("图片");     // LONGBINARY
inline const QString kBackInactive = QStringLiteral("ks");  // back image on the first bar page
inline const QString kBackActive = QStringLiteral("sy");    // back image on later pages
}  // namespace ifpicture

// Help sub-topics (tcbz).
namespace helptopic {
inline const QString kNumber = QStringLiteral("编号");  // TEXT(10): first three characters = chapter key
inline const QString kTitle = QStringLiteral("标题");   // TEXT(50)
}  // namespace helptopic

// Editor undo steps (tccx).
namespace undo {
inline const QString kNumber = QStringLiteral("编号");    // TEXT(2): two digits
inline const QString kHint = QStringLiteral("标签");      // TEXT(255)
inline const QString kWidth = QStringLiteral("图宽");     // SINGLE: twips
inline const QString kHeight = QStringLiteral("图高");    // SINGLE: twips
inline const QString kTitle = QStringLiteral("标题");     // MEMO
inline const QString kParameter = QStringLiteral("参数"); // SINGLE: zoom factor or angle
inline const QString kPicture = QStringLiteral("图片");   // LONGBINARY
}  // namespace undo

// Page pictures (pmtp).
namespace pagepicture {
inline const QString kNumber = QStringLiteral("序号");   // LONG
inline const QString kPixels = QStringLiteral("规格");   // TEXT(12)
inline const QString kPicture = QStringLiteral("图片");  // LONGBINARY
}  // namespace pagepicture

// Album catalogue (tcbm).
namespace catalogue {
inline const QString kNumber = QStringLiteral("序号");     // LONG: album number and menu position
inline const QString kTableName = QStringLiteral("表名");  // TEXT(4)
inline const QString kTitle = QStringLiteral("标题");      // TEXT(50): menu text
inline const QString kRemark = QStringLiteral("备注");     // TEXT(255)
}  // namespace catalogue

// ---- Statements ----------------------------------------------------------------

// The field list that follows an album table's name when it is created:
// " ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))"
// (exactly this text, leading blank included).
QString albumFieldList();

// "CREATE TABLE " + tableName + albumFieldList().
QString albumCreateStatement(const QString& tableName);

// The CREATE TABLE statements of the program's own tables, in the order the
// default database creates them: tcsz, tcys, tcan, tctb, tcbz, tccx, pmtp, tcbm.
QStringList systemTableStatements();

// The names of the program's own tables in that order (the demo album not included).
QStringList systemTableNames();

// True for "tc" followed by exactly two digits (letter case ignored, as the
// database ignores it).
bool isAlbumTableName(const QString& name);

// The statement the program makes a table of its own with (an album or one
// of the tables above); empty for any other table.
QString ownTableStatement(const QString& name);

}  // namespace qvdata
