// Statements that other tools wrote into a file's schema, read as SQLite's
// own tokenizer and parser read them: the restore of a rebuilt table's
// declarations and the conflict handling of the program's writes both go by
// what SQLite makes of the text, not by what it looks like.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

namespace dao::detail {

// A token of a statement by its place in the text; blanks and comments are
// no tokens.
struct Piece {
  enum Kind { Word, Name, String, Number, Open, Close, Comma, Other };
  Kind kind;
  int from, to;
};

// The tokens of a statement's UTF-8 text.
QList<Piece> PiecesOf(const QByteArray& sql);
// SQLite's blanks: nothing else (an ideographic space, a non-breaking one)
// is one.
bool IsSqlBlank(char c);
// ASCII letters made capitals, and only they (as SQLite folds keywords).
QByteArray AsciiUpper(QByteArray s);
// Whether a piece is a bare word, one of `words` (capitals).
bool IsWordOf(const QByteArray& sql, const Piece& p, std::initializer_list<const char*> words);
// The name a piece stands for, as SQLite takes it: a bare word, or a quoted
// one without its quotes.
QString NameOf(const QByteArray& sql, const Piece& p);

// Whether a CREATE TABLE statement declares a conflict clause other than
// ABORT (ON CONFLICT REPLACE, IGNORE, FAIL or ROLLBACK) that SQLite applies
// to the table's writes: on a column's PRIMARY KEY, UNIQUE or NOT NULL, or
// on a table's PRIMARY KEY or UNIQUE. (SQLite reads and ignores the clause
// of a bare NULL and of a table's CHECK.)
bool DeclaresConflictClause(const QByteArray& createTable);

}  // namespace dao::detail
