// The help text and its sub-topics, and the rules the help window's jumps
// rely on. The help window scrolls to a heading by searching the text for it
// from the start (after a search for "邮编：" that scrolls to the end), the
// album management window searches for "3 软件的使用", the picture editor for
// "邮编：" and then "5使用帮助", and the contents title for "－－－－－－" and
// then the title "《Qivora》". Menu and button names are quoted as the screen
// shows them ("打开图册(D)"). checkHelpText() names every rule a text breaks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kweminit {

// One row of the help sub-topic table: its number (whose first three
// characters are the chapter key) and its title.
struct HelpTopic {
  QString number;
  QString title;
  QString heading() const { return number + QLatin1Char(' ') + title; }
};

// The sixteen chapter headings of the help window's contents, in order.
QStringList helpChapterHeadings();

// The shipped help text and sub-topics (data files compiled into the tool).
QString defaultHelpText();
QList<HelpTopic> defaultHelpTopics();

// Parses "number<TAB>title" lines (blank lines skipped).
QList<HelpTopic> parseHelpTopics(const QString& text);

// Sub-topics per chapter at most.
inline constexpr int kMaxTopicsPerChapter = 8;
// Lines that must follow the last chapter heading, so that it can stand on
// the top line of the view.
inline constexpr int kMinLinesAfterLastChapter = 25;

// Every broken rule, described in a line; empty when the text and topics are
// fit to ship.
QStringList checkHelpText(const QString& text, const QList<HelpTopic>& topics);

}  // namespace kweminit
