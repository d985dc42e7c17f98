// A table of the program's own file filled once from rows of another of its
// tables (the main window's page pictures from the demo album), as
// housekeeping:
//
//   dao::TableFill fill{"pmtp", "序号", "tc00", "序号 > 16", {{"规格", "规格"}, {"图片", "图片"}}};
//   if (!dao::FillEmptyTable(db, fill)) ... the file was locked: try again later
//
// One transaction: the table is filled whole, or left empty. A picture the
// copy takes, in a file with the picture store, is the source row's store
// row (a copy made inside the file shares its picture, so the file does not
// grow by a copy); a source picture still inside its row is first moved
// into the store in the same transaction, so both rows name one store row.
// The work runs on a connection of its own that waits for a file locked by
// another program only a moment (kHousekeepingWaitMs in all), outside any
// command's wait, and says nothing: a lock rolls everything back and
// returns false.
#pragma once

#include "platform/dao/dao.h"

#include <QList>
#include <QPair>
#include <QString>

namespace dao {

struct TableFill {
  QString target;       // the table filled, only while it has no rows
  QString numberField;  // the target's field numbered 1, 2, 3, ... in the source's table order
  QString source;       // the table the rows come from
  QString criteria;     // which source rows (a Jet WHERE clause without WHERE); empty: all
  QList<QPair<QString, QString>> fields;  // target field, source field
};

// True when the table has rows now (filled here, or before); false when the
// file was locked and nothing was written. Other failures (a table missing)
// raise, with nothing written.
bool FillEmptyTable(const Database& db, const TableFill& fill);

}  // namespace dao
