// Temporary bodies: every operation reports that it is not there yet.
#include "platform/dao/dao.h"

namespace dao {
namespace detail {
struct Connection {};
class RecordsetImpl {};
}  // namespace detail

namespace {
// [[noreturn]] lets the value-returning members below end in this call without a return statement;
// each of them raises error 3251.
[[noreturn]] void todo() { throw DaoError(kErrNotSupported, QStringLiteral("该类型对象不支持此操作。")); }
}  // namespace

// The unmatched name or position is added in parentheses to the message of error 3265, so index 7
// gives "…(7)"; NamedList and FieldList both raise through here.
void RaiseItemNotFound(const QString& what) {
  throw DaoError(kErrItemNotFound, QStringLiteral("在此集合中找不到项目。(%1)").arg(what));
}

QString Database::Name() const { todo(); }
Recordset Database::OpenRecordset(const QString&, const QList<rt::Variant>&) const { todo(); }
void Database::Execute(const QString&, const QList<rt::Variant>&) const { todo(); }
int Database::RecordsAffected() const { todo(); }
TableDefList Database::TableDefs() const { todo(); }
void Database::BeginTrans() const { todo(); }
void Database::CommitTrans() const { todo(); }
void Database::Rollback() const { todo(); }
Database OpenDatabase(const QString&) { todo(); }
Database CreateDatabase(const QString&) { todo(); }
// Doubling each closing bracket keeps a name containing ']' inside one bracketed identifier: "a]b"
// becomes "[a]]b]". Opening brackets need no escape.
QString Bracket(const QString& name) {
  QString n = name;
  n.replace(QLatin1String("]"), QLatin1String("]]"));
  return QLatin1Char('[') + n + QLatin1Char(']');
}
QString TranslateSql(const QString&) { todo(); }

// Only the value is copied, through Value and SetValue, so the rules of a direct assignment hold:
// a pending edit is needed, and the value is converted to this field's type. Name and definition
// stay as they were.
Field& Field::operator=(const Field& other) {
  SetValue(other.Value());
  return *this;
}
rt::Variant Field::Value() const { todo(); }
void Field::SetValue(const rt::Variant&) { todo(); }
int64_t Field::FieldSize() const { todo(); }
QByteArray Field::GetChunk(int64_t, int64_t) const { todo(); }
void Field::AppendChunk(const QByteArray&) { todo(); }
// Checking against Count before indexing makes a negative or too-large position raise 3265 instead
// of reading outside the vector.
Field& FieldList::operator[](int i) const {
  if (i < 0 || i >= Count()) RaiseItemNotFound(QString::number(i));
  return *fields_[i];
}
Field& FieldList::operator()(const QString& name) const {
  const int i = IndexOf(name);
  if (i < 0) RaiseItemNotFound(name);
  return *fields_[i];
}
// Scans in field order, ignoring letter case, so when two names differ only in case, the first one
// wins.
int FieldList::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (fields_[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int Recordset::Type() const { todo(); }
QString Recordset::Name() const { todo(); }
bool Recordset::Updatable() const { todo(); }
bool Recordset::BOF() const { todo(); }
bool Recordset::EOF() const { todo(); }
void Recordset::MoveFirst() { todo(); }
void Recordset::MoveLast() { todo(); }
void Recordset::MoveNext() { todo(); }
void Recordset::MovePrevious() { todo(); }
void Recordset::Move(int) { todo(); }
int Recordset::RecordCount() const { todo(); }
int Recordset::AbsolutePosition() const { todo(); }
void Recordset::SetAbsolutePosition(int) { todo(); }
QByteArray Recordset::Bookmark() const { todo(); }
void Recordset::SetBookmark(const QByteArray&) { todo(); }
QByteArray Recordset::LastModified() const { todo(); }
void Recordset::FindFirst(const QString&, const QList<rt::Variant>&) { todo(); }
void Recordset::FindLast(const QString&, const QList<rt::Variant>&) { todo(); }
void Recordset::FindNext(const QString&, const QList<rt::Variant>&) { todo(); }
void Recordset::FindPrevious(const QString&, const QList<rt::Variant>&) { todo(); }
bool Recordset::NoMatch() const { todo(); }
void Recordset::AddNew() { todo(); }
void Recordset::Edit() { todo(); }
void Recordset::Update() { todo(); }
void Recordset::CancelUpdate() { todo(); }
void Recordset::Delete() { todo(); }
int Recordset::EditMode() const { todo(); }
FieldList& Recordset::Fields() const { todo(); }
void Recordset::Requery() { todo(); }
Recordset Recordset::Clone() const { todo(); }

}  // namespace dao
