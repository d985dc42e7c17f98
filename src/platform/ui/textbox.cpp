/*
 * TextBox keeps its text in text_, with "\n" between lines, and mirrors it into a QLineEdit or a
 * QPlainTextEdit, chosen by multiLine_. build() makes the editor, replacing any earlier one, and
 * applyAll() pushes every stored property onto it. Typing comes back through userChanged(), which
 * copies the widget's text into text_ and raises Change. Code writes go through setText(), which
 * normalises line breaks, updates the widget and raises Change. Text() and SelText() hand
 * multi-line text back with "\r\n", and the Sel* members read and move the widget's cursor.
 */
#include "platform/ui/textbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/ui/internal.h"

namespace ui {

TextBox::TextBox(Container* container) : Control(container) {
  setDefaultColors(vbWindowBackground, vbWindowText);
  // multiLine_ is still false here, so a new box always starts as a single-line QLineEdit.
  build();
}

void TextBox::build() {
  QWidget* old = widget();
  QWidget* w;
  if (multiLine_) {
    auto* e = new QPlainTextEdit(container()->containerWidget());
    // Tab moves focus to the next control instead of typing a tab character into the text.
    e->setTabChangesFocus(true);
    // the classic edit control's narrow inner margin: the lines a box's height
    // is made for all show
    e->document()->setDocumentMargin(1);
    QObject::connect(e, &QPlainTextEdit::textChanged, [this] { userChanged(); });
    w = e;
  } else {
    auto* e = new QLineEdit(container()->containerWidget());
    QObject::connect(e, &QLineEdit::textChanged, [this] { userChanged(); });
    w = e;
  }
  attach(w);
  // A QPlainTextEdit takes mouse input on its viewport rather than on itself, so the viewport is
  // listened to as well.
  if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) listenTo(pe->viewport());
  if (old) {
    // The new editor is stacked just under the old one, so once the old one is deleted it holds
    // the same place among its siblings.
    w->stackUnder(old);
    delete old;
  }
  // Fills the new editor from text_ and the stored properties, so switching MultiLine keeps the
  // text and settings.
  applyAll();
}

void TextBox::applyAll() {
  Quiet q(this);
  if (auto* e = qobject_cast<QLineEdit*>(widget())) {
    e->setText(text_);
    e->setReadOnly(locked_);
    // MaxLength 0 means no limit here; 32767 is QLineEdit's own default maximum.
    e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    // Alignment 1 is right, 2 is centred, and any other value is left.
    e->setAlignment(alignment_ == 1 ? Qt::AlignRight : alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    // Any non-empty PasswordChar switches to password echo, whatever character it holds.
    e->setEchoMode(passwordChar_.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
    e->setFrame(borderStyle_ != 0);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) {
    p->setPlainText(text_);
    p->setReadOnly(locked_);
    // Bit 1 of ScrollBars is the horizontal bar and bit 2 the vertical one, so 3 turns both on.
    p->setHorizontalScrollBarPolicy((scrollBars_ & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    p->setVerticalScrollBarPolicy((scrollBars_ & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Lines wrap at the widget's width unless a horizontal bar is asked for, since wrapped lines
    // would never need it.
    p->setLineWrapMode((scrollBars_ & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    p->setFrameStyle(borderStyle_ != 0 ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
  }
  if (widget()) {
    // IMEMode 2 (off) and 3 (disabled) keep the input method away; 0 and 1 leave it on.
    widget()->setAttribute(Qt::WA_InputMethodEnabled, imeMode_ != 2 && imeMode_ != 3);
  }
}

QString TextBox::current() const {
  if (auto* e = qobject_cast<QLineEdit*>(widget())) return e->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) return p->toPlainText();
  // Without an editor widget, the stored text is the current text.
  return text_;
}

void TextBox::userChanged() {
  if (quiet()) return;
  QString now = current();
  // Skips edits that leave the text as stored, such as the widget echoing text that setText or
  // applyAll has just written.
  if (now == text_) return;
  text_ = now;
  detail::TopLevelEvent top;
  raise(Change);
}

QString TextBox::Text() const {
  if (!multiLine_) return text_;
  QString t = text_;
  // For example, a stored "a\nb" is returned as "a\r\nb".
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}

void TextBox::setText(const QString& t) {
  QString v = t;
  if (multiLine_) {
    // "\r\n" must be replaced before a lone "\r"; otherwise each "\r\n" would turn into "\n\n".
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  } else if (maxLength_ > 0 && v.size() > maxLength_) {
    // Only single-line text is cut: with MaxLength 3, "abcd" is stored as "abc".
    v.truncate(maxLength_);
  }
  if (v == text_) return;
  // text_ is set before the widget is written, so the textChanged this causes reaches
  // userChanged() with now equal to text_ and raises nothing.
  text_ = v;
  {
    Quiet q(this);
    if (auto* e = qobject_cast<QLineEdit*>(widget())) {
      e->setText(v);
      e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) {
      p->setPlainText(v);
    }
  }
  // Change is raised here once per real change made by code.
  raise(Change);
}

void TextBox::setLocked(bool b) {
  locked_ = b;
  if (auto* e = qobject_cast<QLineEdit*>(widget())) e->setReadOnly(b);
  if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) p->setReadOnly(b);
}

void TextBox::setMultiLine(bool b) {
  if (b == multiLine_) return;
  multiLine_ = b;
  build();
}

void TextBox::setScrollBars(int s) {
  scrollBars_ = s;
  applyAll();
}

void TextBox::setMaxLength(int n) {
  maxLength_ = n;
  // Only the single-line editor has a length limit.
  if (auto* e = qobject_cast<QLineEdit*>(widget())) e->setMaxLength(n > 0 ? n : 32767);
}

void TextBox::setAlignment(int a) {
  alignment_ = a;
  applyAll();
}

void TextBox::setPasswordChar(const QString& c) {
  passwordChar_ = c;
  applyAll();
}

void TextBox::setBorderStyle(int b) {
  borderStyle_ = b;
  applyAll();
}

void TextBox::setIMEMode(int m) {
  imeMode_ = m;
  if (widget()) widget()->setAttribute(Qt::WA_InputMethodEnabled, m != 2 && m != 3);
}

int TextBox::SelStart() const {
  // QLineEdit gives -1 as selectionStart when nothing is selected, so the cursor position stands
  // in for it.
  if (auto* e = qobject_cast<QLineEdit*>(widget())) return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) return p->textCursor().selectionStart();
  return 0;
}

void TextBox::setSelStart(int s) {
  // Positions count each line break as one character, matching text_. With a 5-character text, 9
  // becomes 5.
  s = std::clamp(s, 0, int(text_.size()));
  if (auto* e = qobject_cast<QLineEdit*>(widget())) {
    e->deselect();
    e->setCursorPosition(s);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) {
    QTextCursor c = p->textCursor();
    c.setPosition(s);
    p->setTextCursor(c);
  }
}

static int SelLengthOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return int(e->selectedText().size());
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
    const QTextCursor c = p->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

int TextBox::SelLength() const { return SelLengthOf(widget()); }

void TextBox::setSelLength(int n) {
  const int start = SelStart();
  // The length is limited to what follows SelStart: with start 2 in a 5-character text, 10 becomes
  // 3.
  n = std::clamp(n, 0, int(text_.size()) - start);
  if (auto* e = qobject_cast<QLineEdit*>(widget())) {
    e->setSelection(start, n);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) {
    QTextCursor c = p->textCursor();
    c.setPosition(start);
    // The anchor stays at start and the position moves to start + n, which selects the range.
    c.setPosition(start + n, QTextCursor::KeepAnchor);
    p->setTextCursor(c);
  }
}

QString TextBox::SelText() const {
  if (auto* e = qobject_cast<QLineEdit*>(widget())) return e->selectedText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(widget())) {
    QString s = p->textCursor().selectedText();
    // QTextCursor marks line breaks in its selected text with U+2029, which is turned into "\r\n"
    // to match Text().
    s.replace(QChar(0x2029), QStringLiteral("\r\n"));
    return s;
  }
  return QString();
}

void TextBox::setSelText(const QString& t) {
  // Start and length are read before setText(), because rewriting the widget moves its cursor.
  const int start = SelStart(), len = SelLength();
  QString v = text_;
  QString ins = t;
  if (multiLine_) ins.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Example: text "abcd" with start 1 and length 2, replaced by "X", gives "aXd", and the cursor
  // then goes to 2.
  v.replace(start, len, ins);
  // Multi-line text goes back to "\r\n" form, which setText() normalises again.
  setText(multiLine_ ? QString(v).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : v);
  setSelStart(start + int(ins.size()));
}

void TextBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const TextBox*>(&other)) {
    locked_ = o->locked_;
    scrollBars_ = o->scrollBars_;
    maxLength_ = o->maxLength_;
    alignment_ = o->alignment_;
    passwordChar_ = o->passwordChar_;
    borderStyle_ = o->borderStyle_;
    imeMode_ = o->imeMode_;
    text_ = o->text_;
    // The editor is rebuilt only when the kind of box differs; otherwise the copied values are
    // pushed onto the existing widget. text_ is copied directly, without raising Change.
    if (o->multiLine_ != multiLine_) {
      multiLine_ = o->multiLine_;
      build();
    } else {
      applyAll();
    }
  }
}

}  // namespace ui
