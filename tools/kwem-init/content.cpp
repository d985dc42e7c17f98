/*
 * Supplies the fixed contents of the default database other than the help text: six colour
 * schemes, seven category buttons and 28 demo-album rows. Each row's seed, flags, date and remark
 * are derived from its row number, so every run produces the same rows.
 */
#include "content.h"

#include "platform/runtime/colour.h"

namespace kweminit {

namespace {
// Passes a value through rt::BgrToQColor, so the designed colours below keep the same hexadecimal
// form as the comment above them.
QColor bgr(int32_t value) { return rt::BgrToQColor(value); }
}  // namespace

QList<ColourScheme> colourSchemes() {
  // The main window's designed colours: window &H00C0C0C0&, outer frame
  // &H008000&, fill &H00C000&, inner frame &H00FFFF&.
  const SchemeColours standard{bgr(0xC0C0C0), bgr(0x008000), bgr(0x00C000), bgr(0x00FFFF)};
  // Schemes "0" and "5" are built from the same `standard` value, so the custom scheme starts out
  // identical to the default.
  return {
      {QStringLiteral("0"), QStringLiteral("默认"), standard},
      {QStringLiteral("1"), QStringLiteral("蓝色"),
       {QColor(184, 208, 236), QColor(0, 51, 153), QColor(72, 132, 212), QColor(204, 232, 255)}},
      {QStringLiteral("2"), QStringLiteral("紫色"),
       {QColor(218, 204, 234), QColor(88, 40, 120), QColor(150, 102, 190), QColor(242, 214, 255)}},
      {QStringLiteral("3"), QStringLiteral("橙色"),
       {QColor(250, 226, 192), QColor(168, 80, 0), QColor(240, 150, 60), QColor(255, 240, 176)}},
      {QStringLiteral("4"), QStringLiteral("灰色"),
       {QColor(212, 212, 212), QColor(64, 64, 64), QColor(128, 128, 128), QColor(232, 232, 232)}},
      {QStringLiteral("5"), QStringLiteral("自定义"), standard},
  };
}

QList<CategoryButton> categoryButtons() {
  // Picture indexes 0 to 6 match the range that drawButtonPicture() clamps to; "v" gets index 0,
  // the four-picture grid.
  return {
      {1, QStringLiteral("v"), QStringLiteral("全选"), 0}, {2, QStringLiteral("1"), QStringLiteral("人物"), 1},
      {3, QStringLiteral("2"), QStringLiteral("风景"), 2}, {4, QStringLiteral("3"), QStringLiteral("建筑"), 3},
      {5, QStringLiteral("4"), QStringLiteral("花卉"), 4}, {6, QStringLiteral("5"), QStringLiteral("动物"), 5},
      {7, QStringLiteral("6"), QStringLiteral("其他"), 6},
  };
}

QList<DemoPicture> demoPictures() {
  struct Entry {
    const char* codes;
    Scene scene;
  };
  // Rows 1 to 16 carry category codes (1 people, 2 landscapes, 3 buildings,
  // 4 flowers, 5 animals, 6 other); rows 17 to 28 none (they become the main
  // window's page pictures).
  static const Entry entries[28] = {
      {"2", Scene::Mountains},     {"4", Scene::FlowerMeadow}, {"3", Scene::City},
      {"12", Scene::Beach},        {"25", Scene::Pasture},     {"4", Scene::FlowerCloseUp},
      {"3", Scene::Cottage},       {"2", Scene::SunsetLake},   {"6", Scene::Balloons},
      {"5", Scene::Birds},         {"1", Scene::Kite},         {"23", Scene::Tower},
      {"2", Scene::NightSky},      {"4", Scene::FlowerCloseUp}, {"26", Scene::Forest},
      {"2", Scene::Seaside},       {"", Scene::Mountains},     {"", Scene::SunsetLake},
      {"", Scene::FlowerMeadow},   {"", Scene::Seaside},       {"", Scene::Cottage},
      {"", Scene::Balloons},       {"", Scene::Forest},        {"", Scene::Tower},
      {"", Scene::Birds},          {"", Scene::City},          {"", Scene::Pasture},
      {"", Scene::NightSky},
  };
  QList<DemoPicture> rows;
  // Row i (counting from 0) lies i*29 + (i*i)%13 days after this start, plus ((i*137)%600) minutes
  // and (i*7)%60 seconds; for i = 1 that is 30 days and 8227 seconds later.
  const QDateTime start(QDate(2022, 3, 12), QTime(8, 30, 0));
  // The bound must match the 28 entries of the table above.
  for (int i = 0; i < 28; ++i) {
    const int number = i + 1;
    DemoPicture row;
    row.number = number;
    row.codes = QString::fromLatin1(entries[i].codes);
    row.scene = entries[i].scene;
    // Seeds step by 17 per row, so row 1 gets 1017 and row 28 gets 1476.
    row.seed = uint64_t(1000 + number * 17);
    row.portrait = number == 6;
    // Only row 6 is portrait and only row 9 is stored as BMP.
    row.bmp = number == 9;
    // Fixed dates a few weeks apart, at varied times of day.
    row.date = start.addDays(i * 29 + (i * i) % 13).addSecs(((i * 137) % 600) * 60 + (i * 7) % 60);
    // A field width of 2 with '0' fill gives "演示图片01" for row 1.
    row.remark = QStringLiteral("演示图片%1").arg(number, 2, 10, QLatin1Char('0'));
    rows.append(row);
  }
  return rows;
}

}  // namespace kweminit
