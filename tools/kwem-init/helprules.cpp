#include "helprules.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

// The resource lives in this static library; make sure it is registered.
static void initHelpResources() { Q_INIT_RESOURCE(kweminit); }

namespace kweminit {

QStringList helpChapterHeadings() {
  return {
      QStringLiteral("概述"),
      QStringLiteral("1 软件的安装"),
      QStringLiteral("1.1 网络下载版的安装"),
      QStringLiteral("2 软件的启动"),
      QStringLiteral("3 软件的设置"),
      QStringLiteral("3.1 软件设置窗口概述"),
      QStringLiteral("3.2 《图册设置》页面的设置"),
      QStringLiteral("3.3 《图片录入》页面的设置"),
      QStringLiteral("3.4 《图册编辑》页面的设置"),
      QStringLiteral("3.5 《图片转存》页面的设置"),
      QStringLiteral("4 软件的使用"),
      QStringLiteral("4.1 主窗口的使用"),
      QStringLiteral("4.2 窗口颜色配置"),
      QStringLiteral("4.3 图片处理窗口的使用"),
      QStringLiteral("4.4 使用帮助"),
      QStringLiteral("附注："),
  };
}

namespace {

QString readResource(const QString& path) {
  initHelpResources();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The key by which the help window finds a chapter's sub-topics: the first
// three characters of its caption.
QString chapterKey(const QString& heading) { return heading.trimmed().left(3); }

// A numbered chapter below the top level ("1.1", "3.2", ...): only these own
// sub-topics.
bool ownsTopics(const QString& heading) {
  static const QRegularExpression numbered(QStringLiteral("^\\d\\.\\d "));
  return numbered.match(heading).hasMatch();
}

struct Line {
  qsizetype start;
  QString text;
};

QList<Line> splitLines(const QString& text) {
  QList<Line> lines;
  qsizetype start = 0;
  while (start <= text.size()) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    QString line = text.mid(start, end - start);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    lines.append({start, line});
    start = end + 1;
  }
  if (!lines.isEmpty() && lines.last().text.isEmpty()) lines.removeLast();
  return lines;
}

// Position of the line that is exactly `heading`, -1 when none.
qsizetype headingLine(const QList<Line>& lines, const QString& heading) {
  for (const Line& line : lines)
    if (line.text == heading) return line.start;
  return -1;
}

}  // namespace

QString defaultHelpText() { return readResource(QStringLiteral(":/kwem-init/help.txt")); }

QList<HelpTopic> defaultHelpTopics() {
  return parseHelpTopics(readResource(QStringLiteral(":/kwem-init/help_topics.txt")));
}

QList<HelpTopic> parseHelpTopics(const QString& text) {
  QList<HelpTopic> topics;
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
      topics.append({line.trimmed(), QString()});
    else
      topics.append({line.left(tab).trimmed(), line.mid(tab + 1).trimmed()});
  }
  return topics;
}

QStringList checkHelpText(const QString& text, const QList<HelpTopic>& topics) {
  QStringList problems;
  const QString title = QStringLiteral("《Qivora》");
  const QString dashes = QStringLiteral("－－－－－－");
  const QString postcode = QStringLiteral("邮编：");

  if (text.isEmpty()) return {QStringLiteral("帮助文字为空")};

  // Plain text: no rich-text or markup header, no control characters but
  // line breaks and tabs.
  if (text.startsWith(QStringLiteral("{\\rtf")) || text.contains(QStringLiteral("<html"), Qt::CaseInsensitive))
    problems << QStringLiteral("帮助文字不是纯文本");
  for (QChar ch : text) {
    if (ch.unicode() < 32 && ch != QLatin1Char('\n') && ch != QLatin1Char('\r') && ch != QLatin1Char('\t')) {
      problems << QStringLiteral("帮助文字含有控制字符 %1").arg(ch.unicode());
      break;
    }
  }
  if (!text.startsWith(title)) problems << QStringLiteral("帮助文字不是以“《Qivora》”开头");

  // Menu and button names are quoted as the screen shows them: "打开图册(D)",
  // not with the ampersand that marks the access key ("打开图册(&D)").
  {
    static const QRegularExpression accessKey(QStringLiteral("\\(&([A-Za-z0-9])\\)"));
    QStringList seen;
    for (auto it = accessKey.globalMatch(text); it.hasNext();) {
      const QString found = it.next().captured(0);
      if (seen.contains(found)) continue;
      seen << found;
      problems << QStringLiteral("帮助文字中的“%1”应按屏幕显示写作“(%2)”").arg(found, found.mid(2, 1));
    }
  }

  const QList<Line> lines = splitLines(text);
  const QStringList chapters = helpChapterHeadings();

  // Chapters: each a line of its own, first occurring as that line, in order.
  QList<qsizetype> chapterPos;
  qsizetype previous = -1;
  for (const QString& heading : chapters) {
    const qsizetype line = headingLine(lines, heading);
    const qsizetype first = text.indexOf(heading);
    if (line < 0) {
      problems << QStringLiteral("章节标题“%1”没有单独成行").arg(heading);
    } else if (first != line) {
      problems << QStringLiteral("章节标题“%1”在标题行之前已经出现").arg(heading);
    } else if (line <= previous) {
      problems << QStringLiteral("章节标题“%1”的位置顺序不对").arg(heading);
    }
    chapterPos << line;
    if (line > previous) previous = line;
  }
  const auto chapterEnd = [&](int index) -> qsizetype {
    for (int next = index + 1; next < chapterPos.size(); ++next)
      if (chapterPos[next] >= 0) return chapterPos[next];
    return text.size();
  };
  const auto chapterOf = [&](qsizetype pos) -> int {
    int found = -1;
    for (int i = 0; i < chapterPos.size(); ++i)
      if (chapterPos[i] >= 0 && chapterPos[i] <= pos) found = i;
    return found;
  };

  // Sub-topics: each belongs to a numbered chapter below the top level, at
  // most kMaxTopicsPerChapter per chapter, its heading a line of that chapter
  // first occurring there; numbers unique; lengths fit the table's fields.
  QHash<QString, int> chapterByKey;
  for (int i = 0; i < chapters.size(); ++i)
    if (ownsTopics(chapters[i])) chapterByKey.insert(chapterKey(chapters[i]), i);
  QHash<int, int> perChapter;
  QStringList seenNumbers;
  qsizetype lastTopic = -1;
  for (const HelpTopic& topic : topics) {
    const QString heading = topic.heading();
    if (topic.number.isEmpty() || topic.title.isEmpty()) {
      problems << QStringLiteral("小节“%1”的编号或标题为空").arg(heading);
      continue;
    }
    if (topic.number.size() > 10 || topic.title.size() > 50)
      problems << QStringLiteral("小节“%1”的编号或标题太长").arg(heading);
    if (seenNumbers.contains(topic.number, Qt::CaseInsensitive))
      problems << QStringLiteral("小节编号“%1”重复").arg(topic.number);
    seenNumbers << topic.number;
    const auto owner = chapterByKey.constFind(topic.number.left(3));
    if (owner == chapterByKey.constEnd()) {
      problems << QStringLiteral("小节“%1”不属于任何有小节的章节").arg(heading);
      continue;
    }
    if (++perChapter[*owner] > kMaxTopicsPerChapter)
      problems << QStringLiteral("章节“%1”的小节超过%2个").arg(chapters[*owner]).arg(kMaxTopicsPerChapter);
    const qsizetype line = headingLine(lines, heading);
    const qsizetype first = text.indexOf(heading);
    if (line < 0) {
      problems << QStringLiteral("小节标题“%1”没有单独成行").arg(heading);
    } else if (first != line) {
      problems << QStringLiteral("小节标题“%1”在标题行之前已经出现").arg(heading);
    } else if (chapterPos[*owner] < 0 || line < chapterPos[*owner] || line >= chapterEnd(*owner)) {
      problems << QStringLiteral("小节标题“%1”不在章节“%2”之内").arg(heading, chapters[*owner]);
    }
    lastTopic = std::max(lastTopic, line);
  }

  // The last chapter needs enough lines below it to reach the top of the view.
  const int last = int(chapters.size()) - 1;
  if (chapterPos[last] >= 0) {
    int after = 0;
    for (const Line& line : lines)
      if (line.start > chapterPos[last]) ++after;
    if (after < kMinLinesAfterLastChapter)
      problems << QStringLiteral("“%1”之后只有%2行，至少要%3行").arg(chapters[last]).arg(after).arg(kMinLinesAfterLastChapter);
  }

  // The jump markers: below every heading, and no "邮编" before "邮编：".
  qsizetype lastHeading = std::max(lastTopic, *std::max_element(chapterPos.begin(), chapterPos.end()));
  for (const QString& marker : {dashes, postcode}) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
      problems << QStringLiteral("缺少“%1”").arg(marker);
    else if (at <= lastHeading)
      problems << QStringLiteral("“%1”出现在标题之前，应只在文末").arg(marker);
  }
  if (text.indexOf(QStringLiteral("邮编")) != text.indexOf(postcode))
    problems << QStringLiteral("“邮编”在“邮编：”之前已经出现");

  // The album management window's search: the first "3 软件的使用" lies on a
  // sub-topic heading line inside the settings chapters (3 to 3.5).
  {
    const QString wanted = QStringLiteral("3 软件的使用");
    const qsizetype at = text.indexOf(wanted);
    const int chapter = at < 0 ? -1 : chapterOf(at);
    bool onHeading = false;
    for (const HelpTopic& topic : topics) {
      const qsizetype line = headingLine(lines, topic.heading());
      if (line >= 0 && at >= line && at < line + topic.heading().size()) onHeading = true;
    }
    const int settingsFirst = int(chapters.indexOf(QStringLiteral("3 软件的设置")));
    const int settingsLast = int(chapters.indexOf(QStringLiteral("3.5 《图片转存》页面的设置")));
    if (at < 0)
      problems << QStringLiteral("缺少“%1”").arg(wanted);
    else if (chapter < settingsFirst || chapter > settingsLast || !onHeading)
      problems << QStringLiteral("“%1”第一次出现的位置不在设置章节的小节标题中").arg(wanted);
  }

  // The picture editor's search: the first "5使用帮助" lies in chapter 4.3.
  {
    const QString wanted = QStringLiteral("5使用帮助");
    const qsizetype at = text.indexOf(wanted);
    const int editor = int(chapters.indexOf(QStringLiteral("4.3 图片处理窗口的使用")));
    if (at < 0)
      problems << QStringLiteral("缺少“%1”").arg(wanted);
    else if (chapterOf(at) != editor)
      problems << QStringLiteral("“%1”第一次出现的位置不在“%2”之内").arg(wanted, chapters[editor]);
  }
  return problems;
}

}  // namespace kweminit
