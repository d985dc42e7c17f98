/*
 * Wraps a QTextEdit that holds plain text and adds find, selection and scroll-to-line behaviour on
 * top of it. Find locates text, selects it and asks for its line to be put at the top. That
 * request waits in pendingTop_ until the editor is visible. RichTextShowFilter applies it on Show.
 * After that the line is held in heldTop_ and put back at the top whenever the layout or the
 * scroll range changes. The hold ends at the viewport's next paint, or when code moves the caret
 * or the text. placing_ stops that re-placing from feeding back into itself.
 */
#include "platform/ui/richtext.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/runtime/variant.h"

namespace ui {

namespace {
// Characters that count as part of a word for rtfWholeWord: letters, digits and underscore.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
}  // namespace

// Applies a pending "scroll this line to the top" once the box is shown, and
// lets go of a line put at the top once the box has been painted with it.
class RichTextShowFilter : public QObject {
 public:
  explicit RichTextShowFilter(RichTextBox* r) : r_(r) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Show events come from the editor, and Paint events come from its viewport; the filter is
    // installed on both.
    if (e->type() == QEvent::Show && r_->pendingTop_ >= 0) r_->applyPendingTop();
    if (e->type() == QEvent::Paint && o == r_->edit_->viewport()) r_->heldTop_ = -1;
    // Returns false so the editor still handles every event.
    return false;
  }

 private:
  RichTextBox* r_;
};

RichTextBox::RichTextBox(Container* container) : Control(container) {
  edit_ = new QTextEdit(container ? container->containerWidget() : nullptr);
  edit_->setAcceptRichText(false);
  edit_->setLineWrapMode(QTextEdit::WidgetWidth);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // setText raises Change itself, so the textChanged signal is ignored while it is writing.
  QObject::connect(edit_, &QTextEdit::textChanged, edit_, [this] {
    if (!settingText_) raise(Change);
  });
  setDefaultColors(vbWindowBackground, vbWindowText);
  attach(edit_);
  listenTo(edit_->viewport());
  // The text is laid out again at the width the box has on screen (its frame
  // and scroll bar settle as it is shown): a line just put at the top goes
  // back to the top.
  QObject::connect(edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                   edit_, [this] { keepHeldTop(); });
  // The scroll range can change after the document size does, clamping the value, so the held line
  // is placed again here too.
  QObject::connect(edit_->verticalScrollBar(), &QScrollBar::rangeChanged, edit_, [this] { keepHeldTop(); });
  showFilter_ = new RichTextShowFilter(this);
  edit_->installEventFilter(showFilter_);
  edit_->viewport()->installEventFilter(showFilter_);
  Move(0, 0, 2400, 1800);
}

// The filters are removed before the filter object is deleted, so the editor keeps no pointer to
// it.
RichTextBox::~RichTextBox() {
  if (edit_) {
    edit_->removeEventFilter(showFilter_);
    edit_->viewport()->removeEventFilter(showFilter_);
  }
  delete showFilter_;
}

QString RichTextBox::Text() const { return edit_->toPlainText(); }

void RichTextBox::setText(const QString& t) {
  // CRLF is replaced before lone CR; in the other order "a\r\nb" would become two line breaks
  // instead of one.
  QString text = t;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Identical text returns early: no Change, and selection and view stay.
  if (text == edit_->toPlainText()) return;
  settingText_ = true;
  edit_->setPlainText(text);
  settingText_ = false;
  // Positions waiting or held refer to the old text, so they are dropped.
  pendingTop_ = -1;
  heldTop_ = -1;
  raise(Change);
}

// Searches [start, stop) of the plain text; with rtfWholeWord, a match touching word characters
// restarts one past it. Example: "cat" in "concat cat" is rejected at 3 (preceded by 'n') and
// found at 7.
int RichTextBox::Find(const QString& text, int start, int end, int options) {
  if (text.isEmpty()) return -1;
  const QString all = edit_->toPlainText();
  if (start < 0) start = 0;
  const int stop = end < 0 || end > all.size() ? int(all.size()) : end;
  const Qt::CaseSensitivity cs = (options & rtfMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  int found = -1;
  // The loop runs only while the text still fits before stop.
  for (int from = start; from <= stop - int(text.size());) {
    const int at = int(all.indexOf(text, from, cs));
    // A match ending past stop ends the search, since any later match would end later still.
    if (at < 0 || at + text.size() > stop) break;
    if (options & rtfWholeWord) {
      const bool leftOk = at == 0 || !isWordChar(all[at - 1]);
      const bool rightOk = at + text.size() >= all.size() || !isWordChar(all[at + text.size()]);
      if (!leftOk || !rightOk) {
        from = at + 1;
        continue;
      }
    }
    found = at;
    break;
  }
  if (found < 0) return -1;
  // The line is scrolled to the top even when rtfNoHighlight leaves the selection alone.
  if (!(options & rtfNoHighlight)) {
    QTextCursor c(edit_->document());
    c.setPosition(found);
    c.setPosition(found + int(text.size()), QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
  }
  scrollToTop(found);
  return found;
}

// Applied at once when visible; otherwise the Show event applies it.
void RichTextBox::scrollToTop(int position) {
  pendingTop_ = position;
  if (edit_->isVisible()) applyPendingTop();
}

void RichTextBox::applyPendingTop() {
  const int position = pendingTop_;
  if (position < 0 || !edit_->isVisible()) return;
  pendingTop_ = -1;
  heldTop_ = position;
  putLineOnTop(position);
}

void RichTextBox::keepHeldTop() {
  // placing_ is set while putLineOnTop runs, so the signals its setRange and setValue emit do not
  // recurse here.
  if (heldTop_ >= 0 && !placing_ && edit_->isVisible()) putLineOnTop(heldTop_);
}

// The target y is the block's top plus the y of the wrapped line holding the position within that
// block.
void RichTextBox::putLineOnTop(int position) {
  placing_ = true;
  QTextDocument* doc = edit_->document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  const QTextBlock block = doc->findBlock(position);
  if (!block.isValid()) {
    placing_ = false;
    return;
  }
  const QRectF blockRect = layout->blockBoundingRect(block);
  qreal y = blockRect.top();
  if (const QTextLayout* tl = block.layout()) {
    const QTextLine line = tl->lineForTextPosition(position - block.position());
    if (line.isValid()) y += line.y();
  }
  // The range as the box computes it, made current before scrolling.
  const qreal docHeight = layout->documentSize().height();
  QScrollBar* bar = edit_->verticalScrollBar();
  // The range is recomputed from the document height. Example: height 1000.4 with a 300 px
  // viewport gives 701. It is only ever raised, so setValue is not clamped by a stale maximum.
  const int max = std::max(0, int(std::ceil(docHeight)) - edit_->viewport()->height());
  if (bar->maximum() < max) bar->setRange(0, max);
  // setValue still clamps to the range, so lines near the end stop short of the top.
  bar->setValue(int(y));
  placing_ = false;
}

int RichTextBox::SelStart() const { return edit_->textCursor().selectionStart(); }

void RichTextBox::setSelStart(int s) {
  const int len = int(edit_->toPlainText().size());
  heldTop_ = -1;  // the caret is brought into view instead
  QTextCursor c = edit_->textCursor();
  c.setPosition(std::clamp(s, 0, len));
  edit_->setTextCursor(c);
}

int RichTextBox::SelLength() const {
  const QTextCursor c = edit_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

// Anchors at the current SelStart and extends n characters, clamped to the text length. The scroll
// values are saved and restored because setTextCursor scrolls the caret into view.
void RichTextBox::setSelLength(int n) {
  if (n < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  const int len = int(edit_->toPlainText().size());
  const int start = SelStart();
  QScrollBar* v = edit_->verticalScrollBar();
  QScrollBar* h = edit_->horizontalScrollBar();
  const int vv = v->value(), hv = h->value();
  QTextCursor c(edit_->document());
  c.setPosition(start);
  c.setPosition(std::min(len, start + n), QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
  v->setValue(vv);
  h->setValue(hv);
}

QString RichTextBox::SelText() const {
  QString s = edit_->textCursor().selectedText();
  // selectedText marks block breaks with U+2029; they become '\n' so lengths match Text().
  s.replace(QChar(0x2029), QLatin1Char('\n'));
  return s;
}

void RichTextBox::setSelText(const QString& t) {
  // The selection is replaced by t, and the caret ends after the inserted text.
  heldTop_ = -1;
  QTextCursor c = edit_->textCursor();
  c.insertText(t);
  edit_->setTextCursor(c);
}

void RichTextBox::setLocked(bool l) {
  locked_ = l;
  edit_->setReadOnly(l);
  // A locked box still shows its caret and lets the user select and copy.
  if (l) edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void RichTextBox::setScrollBars(int s) {
  scrollBars_ = s;
  // Bit 2 keeps the vertical bar on. Bit 1 shows a horizontal bar when needed and turns wrapping
  // off, because wrapped lines never need one.
  edit_->setVerticalScrollBarPolicy((s & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit_->setHorizontalScrollBarPolicy((s & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  edit_->setLineWrapMode((s & 1) ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}

// Counts the laid-out lines of every earlier block (1 for a block with no lines) plus the line
// within the block. A position past the end gives the last line.
int RichTextBox::GetLineFromChar(int position) const {
  QTextDocument* doc = edit_->document();
  const QTextBlock block = doc->findBlock(std::max(0, position));
  if (!block.isValid()) return std::max(0, doc->lineCount() - 1);
  int line = 0;
  for (QTextBlock b = doc->begin(); b.isValid() && b != block; b = b.next())
    line += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
  if (const QTextLayout* tl = block.layout()) {
    const QTextLine l = tl->lineForTextPosition(position - block.position());
    if (l.isValid()) line += l.lineNumber();
  }
  return line;
}

// Point (1,1) in the viewport is just inside its top-left corner.
int RichTextBox::topCharPosition() const { return edit_->cursorForPosition(QPoint(1, 1)).position(); }

// Goes through the setters so the editor picks up the copied settings.
void RichTextBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const RichTextBox*>(&other)) {
    setLocked(o->locked_);
    setScrollBars(o->scrollBars_);
  }
}

void RichTextBox::applyColors() { Control::applyColors(); }

}  // namespace ui
