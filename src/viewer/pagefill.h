// The main window's page pictures (pmtp): filled once, at the first start,
// from the demo album's pictures after its 16th, sharing their stored
// pictures (see dao::FillEmptyTable).
#pragma once

#include "data/tables.h"
#include "platform/dao/tablefill.h"

namespace viewer {

inline dao::TableFill pagePictureFill() {
  namespace pp = qvdata::pagepicture;
  return dao::TableFill{qvdata::kPagePictureTable,
                        pp::kNumber,
                        qvdata::kDemoAlbum,
                        QStringLiteral("序号 > 16"),
                        {{pp::kPixels, qvdata::album::kPixels}, {pp::kPicture, qvdata::album::kPicture}}};
}

}  // namespace viewer
