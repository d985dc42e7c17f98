/*
 * Reads a batch file as text, checks every line, then runs the copies it asks for. decodeBatchText
 * turns the bytes into text, parseBatch trims each line, accepts only copy commands and hands the
 * arguments to parseCopyArgs, which splits them into a source and a target. Every check throws
 * through refuse with kErrInvalidCall, and runBatchFile starts copying only after the whole list
 * is built.
 */
#include "platform/os/batch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/os/files.h"
#include "platform/runtime/variant.h"

namespace osx {

namespace {

[[noreturn]] void refuse(int lineNo, const QString& line, const QString& why) {
  // The message names the 1-based line number, the reason and the trimmed line text.
  throw rt::RuntimeError(rt::kErrInvalidCall, QStringLiteral("批处理文件第%1行不能执行（%2）：%3")
                                                  .arg(lineNo)
                                                  .arg(why, line));
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// True when position at starts a '/' path or a drive-letter path such as "C:\x" or "c:/x"; false
// when at is past the end.
bool startsAbsolutePath(const QString& s, qsizetype at) {
  if (at >= s.size()) return false;
  if (s[at] == QLatin1Char('/')) return true;
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  // Matching a view that starts at position at makes the ^ anchor apply there rather than at the
  // start of the whole line.
  return drive.match(QStringView(s).mid(at)).hasMatch();
}

// Quote-aware split: blanks outside quotes separate, quotes are removed.
bool isOperator(QChar c) {
  return c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('<') || c == QLatin1Char('>');
}

// Quotes toggle quoting and are dropped, so x"y z" gives the single word "xy z". The any flag lets
// an empty "" still produce an empty word, which parseCopyArgs then refuses. Operators count only
// outside quotes, so "a&b" is allowed.
QStringList splitQuoted(const QString& rest, bool* balanced, bool* operators) {
  QStringList out;
  QString cur;
  bool inQuote = false, any = false;
  *operators = false;
  for (QChar c : rest) {
    if (!inQuote && isOperator(c)) *operators = true;
    if (c == QLatin1Char('"')) {
      inQuote = !inQuote;
      any = true;
    } else if (isBlank(c) && !inQuote) {
      if (any) out << cur;
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out << cur;
  *balanced = !inQuote;
  return out;
}

BatchCopy parseCopyArgs(const QString& rest, int lineNo, const QString& line) {
  // Any quote in the line switches to the quote-aware split, where a path in quotes may hold
  // blanks.
  if (rest.contains(QLatin1Char('"'))) {
    bool balanced = true, operators = false;
    const QStringList parts = splitQuoted(rest, &balanced, &operators);
    if (!balanced) refuse(lineNo, line, QStringLiteral("引号不成对"));
    if (operators) refuse(lineNo, line, QStringLiteral("不能使用 & | < > 等命令符号"));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
      refuse(lineNo, line, QStringLiteral("copy 需要源文件和目标两个路径"));
    return {parts[0], parts[1]};
  }
  // Unquoted: the blank runs between words.
  for (QChar c : rest)
    if (isOperator(c)) refuse(lineNo, line, QStringLiteral("不能使用 & | < > 等命令符号"));
  struct Gap {
    qsizetype start, end;
  };
  QList<Gap> gaps;
  // Each run of blanks is stored as [start, end). For "/a b/kwem.mdb /c d/kwem.mdb" there are
  // three gaps, and only the middle one is followed by an absolute path ("/c").
  for (qsizetype i = 0; i < rest.size();) {
    if (isBlank(rest[i])) {
      qsizetype j = i;
      while (j < rest.size() && isBlank(rest[j])) ++j;
      gaps.append({i, j});
      i = j;
    } else {
      ++i;
    }
  }
  if (gaps.isEmpty()) refuse(lineNo, line, QStringLiteral("copy 需要源文件和目标两个路径"));
  // With a single gap there is no doubt, so the words either side are the source and the target.
  if (gaps.size() == 1) return {rest.left(gaps[0].start), rest.mid(gaps[0].end)};
  QList<Gap> candidates;
  for (const Gap& g : gaps)
    if (startsAbsolutePath(rest, g.end)) candidates.append(g);
  // The disk is consulted only when several gaps could start the target. A split is kept when its
  // source is an existing file and its target is an existing folder or lies in one.
  if (candidates.size() > 1) {
    QList<Gap> existing;
    for (const Gap& g : candidates) {
      const QString target = rest.mid(g.end);
      if (FileExists(rest.left(g.start)) &&
          (FolderExists(target) || QFileInfo(target).absoluteDir().exists()))
        existing.append(g);
    }
    candidates = existing;
  }
  // Refused both when no gap starts an absolute path and when the existence test leaves zero or
  // several splits.
  if (candidates.size() != 1) refuse(lineNo, line, QStringLiteral("路径中有空格，无法分清源文件和目标"));
  return {rest.left(candidates[0].start), rest.mid(candidates[0].end)};
}

}  // namespace

QList<BatchCopy> parseBatch(const QString& text) {
  QList<BatchCopy> out;
  QString body = text;
  // A leading byte-order mark would otherwise stop the first line from matching copyCmd.
  if (body.startsWith(QChar(0xFEFF))) body.remove(0, 1);
  const QStringList lines = body.split(QLatin1Char('\n'));
  static const QRegularExpression copyCmd(QStringLiteral("^copy[ \\t]+(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    while (!line.isEmpty() && (line.endsWith(QLatin1Char('\r')) || isBlank(line.back()))) line.chop(1);
    qsizetype lead = 0;
    while (lead < line.size() && isBlank(line[lead])) ++lead;
    line = line.mid(lead);
    if (line.isEmpty()) continue;
    const auto m = copyCmd.match(line);
    if (!m.hasMatch()) refuse(i + 1, line, QStringLiteral("只能执行 copy 命令"));
    BatchCopy c = parseCopyArgs(m.captured(1), i + 1, line);
    // Checked after the split, so a '*' or '?' inside quotes is refused too.
    for (const QString& p : {c.source, c.target})
      if (p.contains(QLatin1Char('*')) || p.contains(QLatin1Char('?')))
        refuse(i + 1, line, QStringLiteral("不能使用通配符"));
    out.append(c);
  }
  return out;
}

QString decodeBatchText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  // Not UTF-8: a file written in the Chinese code page.
  QStringDecoder gb("GB18030");
  // A decoder made from a name is invalid when this Qt build lacks that codec. The code then falls
  // straight to the local 8-bit decoding.
  if (gb.isValid()) {
    text = gb.decode(bytes);
    if (!gb.hasError()) return text;
  }
  return QString::fromLocal8Bit(bytes);
}

void runBatchFile(const QString& path, const BatchCopier& copy) {
  const QString text = decodeBatchText(readAll(path));
  const QList<BatchCopy> copies = parseBatch(text);  // refuses before anything runs
  for (const BatchCopy& c : copies) {
    QString target = c.target;
    // FileCopy refuses a folder target with kErrPathAccess, so the source's file name is added
    // first. "/bak" becomes "/bak/kwem.mdb" when the source is "x/kwem.mdb".
    if (FolderExists(target)) target = QDir(target).filePath(QFileInfo(c.source).fileName());
    if (copy)
      copy(c.source, target);
    else
      FileCopy(c.source, target);
  }
}

}  // namespace osx
