// SQL text as SQLite reads it.
#include "platform/dao/sqltext.h"

#include <algorithm>

namespace dao::detail {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
// A name's characters: ASCII letters and digits, '_', '$' and every byte of
// a character above 127.
bool isNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 127 || isDigit(c) || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || c == '_' || c == '$';
}
bool isNameStart(char c) { return isNameChar(c) && !isDigit(c) && c != '$'; }

}  // namespace

bool IsSqlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

QByteArray AsciiUpper(QByteArray s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

QList<Piece> PiecesOf(const QByteArray& s) {
  QList<Piece> out;
  const int n = s.size();
  const auto at = [&](int i) { return i < n ? s[i] : '\0'; };
  // the end of a quoted piece opened at `i`; a doubled quote stands for one,
  // except in [brackets], which end at the first ']'
  const auto quoted = [&](int i, char close) {
    for (int j = i + 1; j < n; ++j) {
      if (s[j] != close) continue;
      if (close != ']' && at(j + 1) == close) {
        ++j;
        continue;
      }
      return j + 1;
    }
    return n;
  };
  for (int i = 0; i < n;) {
    const char c = s[i];
    if (IsSqlBlank(c)) {
      ++i;
      continue;
    }
    if (c == '-' && at(i + 1) == '-') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && at(i + 1) == '*') {
      const int e = s.indexOf("*/", i + 2);
      i = e < 0 ? n : e + 2;
      continue;
    }
    Piece p{Piece::Other, i, i + 1};
    if (c == '\'') {
      p = {Piece::String, i, quoted(i, c)};
    } else if (c == '"' || c == '`') {
      p = {Piece::Name, i, quoted(i, c)};
    } else if (c == '[') {
      p = {Piece::Name, i, quoted(i, ']')};
    } else if (c == '(') {
      p.kind = Piece::Open;
    } else if (c == ')') {
      p.kind = Piece::Close;
    } else if (c == ',') {
      p.kind = Piece::Comma;
    } else if (isDigit(c) || (c == '.' && isDigit(at(i + 1)))) {
      int j = i;
      if (c == '0' && (at(i + 1) | 0x20) == 'x' && isHexDigit(at(i + 2))) {
        for (j = i + 2; isHexDigit(at(j));) ++j;
      } else {
        while (isDigit(at(j))) ++j;
        if (at(j) == '.')
          for (++j; isDigit(at(j));) ++j;
        if ((at(j) | 0x20) == 'e' && (isDigit(at(j + 1)) || ((at(j + 1) == '+' || at(j + 1) == '-') && isDigit(at(j + 2)))))
          for (j += 2; isDigit(at(j));) ++j;
      }
      while (j < n && isNameChar(s[j])) ++j;  // no number (SQLite refuses it), but one piece
      p = {Piece::Number, i, j};
    } else if ((c | 0x20) == 'x' && at(i + 1) == '\'') {
      p = {Piece::Other, i, quoted(i + 1, '\'')};  // a blob literal
    } else if (isNameStart(c)) {
      int j = i + 1;
      while (j < n && isNameChar(s[j])) ++j;
      p = {Piece::Word, i, j};
    } else if (c == '?') {
      int j = i + 1;
      while (isDigit(at(j))) ++j;
      p.to = j;
    } else if (c == '$' || c == '@' || c == ':' || c == '#') {
      int j = i + 1;
      while (j < n && isNameChar(s[j])) ++j;
      p.to = j;  // a parameter
    }
    out << p;
    i = p.to;
  }
  return out;
}

bool IsWordOf(const QByteArray& s, const Piece& p, std::initializer_list<const char*> words) {
  if (p.kind != Piece::Word) return false;
  const QByteArray w = AsciiUpper(s.mid(p.from, p.to - p.from));
  return std::any_of(words.begin(), words.end(), [&](const char* k) { return w == k; });
}

QString NameOf(const QByteArray& s, const Piece& p) {
  const QByteArray text = s.mid(p.from, p.to - p.from);
  if (p.kind != Piece::Name && p.kind != Piece::String) return QString::fromUtf8(text);
  const char close = text[0] == '[' ? ']' : text[0];
  QByteArray inner;
  for (int i = 1; i < text.size(); ++i) {
    if (text[i] == close) {
      if (close == ']' || i + 1 >= text.size() || text[i + 1] != close) break;
      ++i;
    }
    inner += text[i];
  }
  return QString::fromUtf8(inner);
}

// SQLite's grammar takes a conflict clause only right after a constraint of
// a column (PRIMARY KEY [ASC|DESC], NOT NULL, NULL, UNIQUE) or of the table
// (PRIMARY KEY (...), UNIQUE (...), CHECK (...)), never inside parentheses,
// and the word ON only there and in a foreign key's ON DELETE or ON UPDATE.
// So every "ON CONFLICT x" at the column list's own level is a clause, of
// the constraint just before it.
bool DeclaresConflictClause(const QByteArray& sql) {
  const QList<Piece> ps = PiecesOf(sql);
  int k = 0;
  while (k < ps.size() && ps[k].kind != Piece::Open) ++k;
  // the parenthesis that opens each level, by depth (the list's own is 1)
  QList<int> opened;
  for (; k < ps.size(); ++k) {
    if (ps[k].kind == Piece::Open) {
      opened << k;
      continue;
    }
    if (ps[k].kind == Piece::Close) {
      if (opened.isEmpty()) break;
      opened.removeLast();
      if (opened.isEmpty()) break;  // the end of the column list
      continue;
    }
    if (opened.size() != 1 || k < 1 || k + 2 >= ps.size() || !IsWordOf(sql, ps[k], {"ON"}) ||
        !IsWordOf(sql, ps[k + 1], {"CONFLICT"}))
      continue;
    if (IsWordOf(sql, ps[k + 2], {"ABORT"})) continue;
    const Piece& before = ps[k - 1];
    // a bare NULL's clause, and a table's CHECK's, are read and ignored
    if (IsWordOf(sql, before, {"NULL"}) && !(k >= 2 && IsWordOf(sql, ps[k - 2], {"NOT"}))) continue;
    if (before.kind == Piece::Close) {
      int depth = 0, j = k - 1;
      for (; j >= 0; --j) {
        if (ps[j].kind == Piece::Close) ++depth;
        if (ps[j].kind == Piece::Open && --depth == 0) break;
      }
      if (j >= 1 && IsWordOf(sql, ps[j - 1], {"CHECK"})) continue;
    }
    return true;
  }
  return false;
}

}  // namespace dao::detail
