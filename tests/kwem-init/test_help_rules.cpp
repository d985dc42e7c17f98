// The help text rules: the shipped text keeps them, and each kind of break
// is reported.
#include "helprules.h"

#include <QMap>

#include <gtest/gtest.h>

using kweminit::checkHelpText;
using kweminit::HelpTopic;

namespace {

// Each call asks the library afresh, so every broken variant below is derived from the text and
// topics as currently shipped.
QString shipped() { return kweminit::defaultHelpText(); }
QList<HelpTopic> shippedTopics() { return kweminit::defaultHelpTopics(); }

// Puts each reported problem on its own line so that a failing expectation prints them readably.
std::string joined(const QStringList& problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

// Replaces the first occurrence of `from` (which must be there).
QString replaced(QString text, const QString& from, const QString& to) {
  // When `from` is absent, a failure naming it is recorded and the text comes back unchanged, so a
  // case whose setup no longer applies fails visibly instead of testing the untouched text. Only
  // the first match is changed.
  const qsizetype at = text.indexOf(from);
  EXPECT_GE(at, 0) << from.toStdString();
  if (at >= 0) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(HelpRules, ShippedTextKeepsEveryRule) {
  const QString text = shipped();
  ASSERT_FALSE(text.isEmpty());
  // The second checkHelpText call only builds the failure message.
  EXPECT_TRUE(checkHelpText(text, shippedTopics()).isEmpty()) << joined(checkHelpText(text, shippedTopics()));
  EXPECT_TRUE(text.startsWith(QStringLiteral("《Qivora》")));
}

TEST(HelpRules, ShippedTopicsBelongToNumberedChapters) {
  const QList<HelpTopic> topics = shippedTopics();
  ASSERT_FALSE(topics.isEmpty());
  QMap<QString, int> perKey;
  // Topics are grouped by the first three characters of their number, e.g. "4.1.2" counts under
  // "4.1". A number such as "4 软.1" gives the key "4 软", whose blank the loop below reports.
  for (const HelpTopic& topic : topics) ++perKey[topic.number.left(3)];
  for (auto it = perKey.begin(); it != perKey.end(); ++it) {
    // A chapter may hold at most kMaxTopicsPerChapter topics. BrokenTopicsAreReported shows nine
    // under one chapter being reported.
    EXPECT_LE(it.value(), kweminit::kMaxTopicsPerChapter) << it.key().toStdString();
    EXPECT_FALSE(it.key().contains(QLatin1Char(' '))) << "top-level chapter key " << it.key().toStdString();
  }
  // Every numbered chapter below the top level has sub-topics.
  for (const QString& heading : kweminit::helpChapterHeadings())
    if (heading.size() > 3 && heading.at(1) == QLatin1Char('.')) {
      // Only headings whose second character is '.' are checked, e.g. "4.2 窗口颜色配置" needs topics
      // keyed "4.2". Top-level headings like "2 软件的启动" fail that test and are skipped.
      EXPECT_TRUE(perKey.contains(heading.left(3))) << heading.toStdString();
    }
}

TEST(HelpRules, JumpTargetsLandWhereTheWindowsExpect) {
  const QString text = shipped();
  // The album management window's search lands on the settings window's usage steps.
  const qsizetype use = text.indexOf(QStringLiteral("3 软件的使用"));
  const qsizetype steps = text.indexOf(QStringLiteral("\n3.1.3 软件的使用步骤\n"));
  ASSERT_GE(steps, 0);
  // steps points at the newline, and +1..+4 are "3.1.", so the phrase starts at steps + 5. Any
  // earlier mention of "3 软件的使用" would make indexOf return less and fail this.
  EXPECT_EQ(use, steps + 5);
  // The editor's search lands inside the editor chapter.
  const qsizetype help = text.indexOf(QStringLiteral("5使用帮助"));
  // The first "5使用帮助" must lie between headings 4.3 and 4.4.
  EXPECT_GT(help, text.indexOf(QStringLiteral("\n4.3 图片处理窗口的使用\n")));
  EXPECT_LT(help, text.indexOf(QStringLiteral("\n4.4 使用帮助\n")));
  // The end markers stand below the last chapter.
  EXPECT_GT(text.indexOf(QStringLiteral("－－－－－－")), text.indexOf(QStringLiteral("\n附注：\n")));
  // The first "邮编" must be the one followed by "：", so no bare mention may come before it.
  EXPECT_EQ(text.indexOf(QStringLiteral("邮编")), text.indexOf(QStringLiteral("邮编：")));
}

TEST(HelpRules, BrokenTextsAreReported) {
  struct Case {
    const char* what;
    QString text;
    const char* expected;  // a piece of the problem's description
  };
  const QString text = shipped();
  // Each case starts from the shipped text and breaks one rule. "chapters out of order" blanks
  // heading 2 to "@@" and reinserts it just before heading 1, so it occurs once but too early.
  // "too few lines after the last chapter" keeps the text through the "附注：" line (index + 5 covers
  // the newline, three characters and the next newline), then adds only one line, the dashes and a
  // postcode line.
  const QList<Case> cases = {
      {"title missing", replaced(text, QStringLiteral("《Qivora》"), QStringLiteral("《说明》")), "开头"},
      {"markup", QStringLiteral("《Qivora》<html>") + text.mid(9), "纯文本"},
      {"chapter heading not on its own line",
       replaced(text, QStringLiteral("\n4.2 窗口颜色配置\n"), QStringLiteral("\n4.2 窗口颜色配置（主窗口）\n")),
       "没有单独成行"},
      {"chapter named before its heading",
       replaced(text, QStringLiteral("\n概述\n"), QStringLiteral("\n另见2 软件的启动。\n概述\n")), "之前已经出现"},
      {"chapters out of order",
       replaced(replaced(text, QStringLiteral("\n2 软件的启动\n"), QStringLiteral("\n@@\n")),
                QStringLiteral("\n1 软件的安装\n"), QStringLiteral("\n2 软件的启动\n1 软件的安装\n")),
       "顺序"},
      {"postcode mentioned early",
       replaced(text, QStringLiteral("\n2 软件的启动\n"), QStringLiteral("\n2 软件的启动\n邮编在文末。\n")),
       "邮编"},
      {"dashes early", replaced(text, QStringLiteral("\n概述\n"), QStringLiteral("\n－－－－－－\n概述\n")),
       "－－－－－－"},
      {"too few lines after the last chapter", text.left(text.indexOf(QStringLiteral("\n附注：\n")) + 5) +
           QStringLiteral("\n一行\n－－－－－－\n邮编：1\n"), "至少要"},
      {"editor marker outside its chapter",
       replaced(text, QStringLiteral("5使用帮助"), QStringLiteral("5帮助")), "5使用帮助"},
      {"editor marker first in another chapter",
       replaced(text, QStringLiteral("\n概述\n"), QStringLiteral("\n第5使用帮助\n概述\n")), "5使用帮助"},
      {"menu name quoted with its access-key ampersand",
       replaced(text, QStringLiteral("“打开图册(D)”"), QStringLiteral("“打开图册(&D)”")), "(&D)"},
      {"management marker first outside the settings chapters",
       replaced(text, QStringLiteral("\n概述\n"), QStringLiteral("\n第3 软件的使用\n概述\n")), "3 软件的使用"},
  };
  for (const Case& c : cases) {
    const QStringList problems = checkHelpText(c.text, shippedTopics());
    EXPECT_FALSE(problems.isEmpty()) << c.what;
    // Matching a fragment lets one broken text trip other rules too without failing the case.
    EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.expected)))
        << c.what << ":\n" << joined(problems);
  }
  // An empty text must also yield problems.
  EXPECT_FALSE(checkHelpText(QString(), shippedTopics()).isEmpty());
}

TEST(HelpRules, BrokenTopicsAreReported) {
  const QString text = shipped();
  struct Case {
    const char* what;
    QList<HelpTopic> topics;
    const char* expected;
  };
  QList<HelpTopic> nine;
  // Nine topics 4.1.1 to 4.1.9, all titled "x", which is one over the reported limit of eight.
  for (int i = 1; i <= 9; ++i) nine.append({QStringLiteral("4.1.%1").arg(i), QStringLiteral("x")});
  QString withNine = text;
  // Give the nine a heading each inside chapter 4.1 so that only the count breaks.
  QString lines;
  for (const HelpTopic& t : nine) lines += t.heading() + QLatin1Char('\n');
  // The shipped 4.1 topic headings are removed first so that their topics play no part in this
  // check.
  for (const HelpTopic& t : shippedTopics())
    if (t.number.startsWith(QStringLiteral("4.1")))
      withNine.replace(QLatin1Char('\n') + t.heading() + QLatin1Char('\n'), QStringLiteral("\n"));
  // The nine headings go in just before heading 4.2, which is the end of chapter 4.1.
  withNine = replaced(withNine, QStringLiteral("\n4.2 窗口颜色配置\n"), QLatin1Char('\n') + lines + QStringLiteral("4.2 窗口颜色配置\n"));
  {
    // The check runs against only the nine topics, so the count is the rule left to break.
    const QStringList problems = checkHelpText(withNine, nine);
    EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QStringLiteral("超过8个"))) << joined(problems);
  }
  const QList<Case> cases = {
      {"heading not in the text", {{QStringLiteral("3.2.9"), QStringLiteral("不存在的小节")}}, "没有单独成行"},
      {"heading in another chapter", {{QStringLiteral("3.2.9"), QStringLiteral("运行环境")}}, "没有单独成行"},
      {"topic of a top-level chapter", {{QStringLiteral("4 软.1"), QStringLiteral("打开图册")}}, "不属于"},
      {"duplicate number", {{QStringLiteral("4.2.1"), QStringLiteral("查看配色方案")},
                                             {QStringLiteral("4.3.1"), QStringLiteral("打开图片")},
                                             {QStringLiteral("3.5.1"), QStringLiteral("选择要转存的图片")},
                                             {QStringLiteral("1.1.1"), QStringLiteral("运行环境")},
                                             {QStringLiteral("3.5.1"), QStringLiteral("选择要转存的图片")}},
       "重复"},
      {"empty title", {{QStringLiteral("3.2.1"), QString()}}, "为空"},
  };
  for (const Case& c : cases) {
    // Unlike the text cases, this loop checks only for the fragment.
    const QStringList problems = checkHelpText(text, c.topics);
    EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.expected)))
        << c.what << ":\n" << joined(problems);
  }
  // A heading that exists, but under another chapter's number.
  QString moved = replaced(text, QStringLiteral("\n1.1.1 运行环境\n"), QStringLiteral("\n"));
  moved = replaced(moved, QStringLiteral("\n2 软件的启动\n"), QStringLiteral("\n2 软件的启动\n1.1.1 运行环境\n"));
  const QStringList problems = checkHelpText(moved, shippedTopics());
  EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QStringLiteral("不在章节"))) << joined(problems);
}

TEST(HelpRules, TopicFileParsing) {
  const QList<HelpTopic> topics =
      kweminit::parseHelpTopics(QStringLiteral("3.1.1\t窗口的组成\r\n\n  3.1.2\t窗口上方的按钮 \n"));
  ASSERT_EQ(topics.size(), 2);
  EXPECT_EQ(topics[0].number, QStringLiteral("3.1.1"));
  EXPECT_EQ(topics[0].title, QStringLiteral("窗口的组成"));
  // heading() joins the number and the title with one space.
  EXPECT_EQ(topics[1].heading(), QStringLiteral("3.1.2 窗口上方的按钮"));
}
