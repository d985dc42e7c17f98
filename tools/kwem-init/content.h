// What the default database holds besides its help text: the colour schemes,
// the category buttons and the rows of the demo album.
#pragma once

#include "pictures.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kweminit {

struct ColourScheme {
  QString number;  // "0".."5"
  QString name;
  SchemeColours colours;
};

// Schemes "0" to "5"; "0" carries the main window's designed colours and "5"
// starts as a copy of it.
QList<ColourScheme> colourSchemes();

struct CategoryButton {
  int number;      // 序号
  QString code;    // 编号
  QString name;    // 名称
  int pictureIndex;  // drawButtonPicture() index
};

// "v" (all pictures) and the system buttons "1" to "6".
QList<CategoryButton> categoryButtons();

struct DemoPicture {
  int number;       // 序号, 1..28
  QString codes;    // 编号
  Scene scene;
  uint64_t seed;
  bool portrait;    // 480 x 640 instead of 640 x 480
  bool bmp;         // stored as BMP bytes instead of JPEG
  QDateTime date;   // 日期
  QString remark;   // 备注
};

// The 28 pictures of the demo album, in order.
QList<DemoPicture> demoPictures();

// The settings row's fixed values.
inline const QString kDefaultTitle = QStringLiteral("Qivora电子像册");
inline constexpr int kDefaultSlideDelay = 2000;

}  // namespace kweminit
