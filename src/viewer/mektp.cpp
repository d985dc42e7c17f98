/*
 * Holds the database, current table name and layout allowance that the windows share. It also
 * reads a picture stored in a recordset field by copying the field in chunks to a temporary file
 * and decoding that file.
 */
#include "viewer/mektp.h"

#include <algorithm>

#include "data/tables.h"
#include "platform/os/files.h"
#include "platform/ui/errors.h"
#include "platform/ui/form.h"

namespace mekTp {

dao::Database sjk;
QString dqbm;
int16_t xpgd = 0;

// Screen twips are divided by twips per pixel. Each side is kept at least 1, so the result always
// counts as a valid size for loadFieldPicture.
QSize screenPixels() {
  return QSize(std::max(1, int(ui::Screen::Width() / ui::Screen::TwipsPerPixelX())),
               std::max(1, int(ui::Screen::Height() / ui::Screen::TwipsPerPixelY())));
}

ui::Picture loadFieldPicture(const dao::Recordset& rs, const QString& fieldName, QSize maxShown) {
  const QString tmp = qvdata::kTempPictureFile;
  const int64_t piece = qvdata::kChunkSize;
  ui::Picture picture;
  {
    osx::BinaryFile file;
    ui::ResumeNext([&] { file.Open(tmp, osx::BinaryFile::Mode::Write); });
    int64_t size = 0;
    ui::ResumeNext([&] { size = rs(fieldName).FieldSize(); });
    // the first piece is asked for whatever the size is
    ui::ResumeNext([&] { file.Put(rs(fieldName).GetChunk(0, piece)); });
    // The loop starts after the first chunk. For a 40000-byte field with 16384-byte pieces, the
    // offsets read are 0, 16384 and 32768. A chunk that fails ends the copy, and the file is still
    // closed and loaded.
    for (int64_t offset = piece; offset < size; offset += piece) {
      if (!ui::ResumeNext([&] { file.Put(rs(fieldName).GetChunk(offset, piece)); })) break;
    }
    ui::ResumeNext([&] { file.Close(); });
  }
  // An invalid maxShown loads the picture at full size.
  ui::ResumeNext([&] { picture = maxShown.isValid() ? ui::LoadPicture(tmp, maxShown) : ui::LoadPicture(tmp); });
  ui::ResumeNext([&] { osx::Kill(tmp); });
  return picture;
}

}  // namespace mekTp
