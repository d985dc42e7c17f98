// The state every window shares and the one shared procedure:
//   sjk   the open database "kwem.mdb" (opened by the main window's load and
//         again by the help window's load);
//   dqbm  the table name of the album open in the main window, "tc00" when none;
//   xpgd  the layout allowance in twips (120 on build 2600, else 0);
//   zrtp  puts a picture stored in a field of a recordset's current row into
//         a control with a picture (an Image, a PictureBox, ...).
#pragma once

#include "platform/dao/dao.h"
#include "platform/ui/picture.h"

#include <QSize>
#include <QString>

#include <cstdint>

namespace mekTp {

extern dao::Database sjk;
extern QString dqbm;
extern int16_t xpgd;

// Writes the field of rs's current row in pieces of 16384 bytes to "ls.tmp" in
// the working directory, loads the picture from that file and deletes it.
// Every step's error is swallowed; `loaded` is empty when no picture came of
// it. maxShown (optional) decodes the picture no larger than it is shown.
ui::Picture loadFieldPicture(const dao::Recordset& rs, const QString& fieldName,
                             QSize maxShown = QSize());

// The screen's size in pixels: no control shows more of a picture.
QSize screenPixels();

// The target shows the stored picture afterwards; a row without a loadable
// picture leaves the target as it was. No error reaches the caller; no
// "ls.tmp" is left behind; the recordset stays on its row. The picture is
// decoded no larger than maxShown, or than the screen when none is given
// (its Width and Height stay those of the whole picture).
template <class Target>
void zrtp(const dao::Recordset& rs, const QString& fieldName, Target& target,
          QSize maxShown = QSize()) {
  ui::Picture p = loadFieldPicture(rs, fieldName, maxShown.isValid() ? maxShown : screenPixels());
  if (!p.isEmpty()) {
    try {
      target.setPicture(p);
    } catch (...) {
    }
  }
}

}  // namespace mekTp
