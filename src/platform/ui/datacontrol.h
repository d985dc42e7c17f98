// The data control: a database file and a record source opened on a
// connection of its own, with a record navigator (first, previous, caption,
// next, last).
//
//   ui::DataControl datBj{&Frame9};
//   datBj.setDatabaseName(osx::programFile("kwem.mdb"));
//   datBj.setRecordSource("SELECT * FROM tc01 ORDER BY [序号]");
//   datBj.Refresh();                         // opens; the first row is current
//   UI_EVENT(datBj, Reposition);             // void datBj_Reposition()
//   datBj.Recordset().FindFirst("序号 = ?", {rt::Variant(7)});  // fires Reposition
//   rt::Variant v = datBj.Recordset()("编号").Value();
//
// Recordset() is the open recordset with the DAO members; moving it through
// this reference (Move*, Find* with a match, SetBookmark,
// SetAbsolutePosition, Requery) fires Reposition once the new row is
// current. A copy taken into a plain dao::Recordset variable moves without
// events. Bound controls (the grid) follow every Refresh.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/ui/control.h"

class QLabel;
class QToolButton;

namespace ui {

class DataControl;

// The data control's recordset: the DAO recordset whose moves tell the data
// control.
class DataRecordset : public dao::Recordset {
 public:
  explicit DataRecordset(DataControl* owner) : owner_(owner) {}
  DataRecordset& operator=(const dao::Recordset& rs) {
    dao::Recordset::operator=(rs);
    return *this;
  }
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  void Move(int rows);
  void SetAbsolutePosition(int position);
  void SetBookmark(const QByteArray& bookmark);
  void FindFirst(const QString& criteria, const QList<rt::Variant>& params = {});
  void FindLast(const QString& criteria, const QList<rt::Variant>& params = {});
  void FindNext(const QString& criteria, const QList<rt::Variant>& params = {});
  void FindPrevious(const QString& criteria, const QList<rt::Variant>& params = {});
  void Requery();

 private:
  friend class DataControl;
  void moved();
  DataControl* owner_;
};

class DataControl : public Control {
 public:
  explicit DataControl(Container* container);
  ~DataControl() override;

  QString DatabaseName() const { return databaseName_; }
  void setDatabaseName(const QString& path);
  QString RecordSource() const { return recordSource_; }
  void setRecordSource(const QString& source);
  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  bool ReadOnly() const { return readOnly_; }
  void setReadOnly(bool r) { readOnly_ = r; }

  // Opens the database (again when DatabaseName changed) and the record
  // source; the first row becomes current and Reposition fires. A failure
  // (missing file, unknown table) is raised after the bound controls have
  // been emptied.
  void Refresh() override;
  // The open recordset (Nothing before the first Refresh).
  DataRecordset& Recordset() { return recordset_; }
  // The database of the last Refresh (Nothing before it).
  dao::Database Database() const { return database_; }

  // Reposition fires after the current row changed.
  std::function<void()> Reposition;
  // Validate(Action, Save) fires before the navigator moves; Action 0
  // cancels the move. Actions: 1 first, 2 previous, 3 next, 4 last.
  std::function<void(int& Action, int& Save)> Validate;

  // A click on a navigator button as the user makes it (tests): 0 first,
  // 1 previous, 2 next, 3 last.
  void clickNavigator(int which);

  // Bound controls: told after every Refresh (gone false) and when the data
  // control itself is destroyed (gone true).
  void addBinding(void* who, std::function<void(bool gone)> refreshed);
  void removeBinding(void* who);

 protected:
  void applyGeometry() override;
  bool clickOnRelease() const override { return false; }

 private:
  friend class DataRecordset;
  void fireReposition();
  void relayout();
  void notifyBindings();
  QString databaseName_, recordSource_, caption_, openedPath_;
  bool readOnly_ = false;
  dao::Database database_;
  DataRecordset recordset_{this};
  std::vector<std::pair<void*, std::function<void(bool)>>> bindings_;
  QToolButton* buttons_[4] = {};
  QLabel* label_ = nullptr;
};

}  // namespace ui
