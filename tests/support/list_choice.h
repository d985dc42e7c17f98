// Choosing an entry of a combo box the way the user does: the list drops
// down, the entry is highlighted and Enter takes it (the same path as a
// click in the list). Typing into the box's text part, key by key.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include "platform/ui/lists.h"

namespace qvtest {

inline QComboBox* comboOf(ui::ComboBox& box) { return qobject_cast<QComboBox*>(box.widget()); }

inline void sendKey(QWidget* w, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

// Drops the list down and takes entry `row` (0-based).
inline void chooseFromList(ui::ComboBox& box, int row) {
  QComboBox* c = comboOf(box);
  c->showPopup();
  QAbstractItemView* view = c->view();
  view->setCurrentIndex(c->model()->index(row, c->modelColumn(), c->rootModelIndex()));
  sendKey(view, Qt::Key_Return, QStringLiteral("\r"));
  QCoreApplication::processEvents();
}

// Drops the list down and takes the first entry that begins with `start`.
inline void chooseFromList(ui::ComboBox& box, const QString& start) {
  for (int i = 0; i < box.ListCount(); ++i)
    if (box.List(i).startsWith(start)) return chooseFromList(box, i);
}

// Types text into the box's text part, one key at a time.
inline void typeInto(ui::ComboBox& box, const QString& text) {
  QLineEdit* e = comboOf(box)->lineEdit();
  for (QChar ch : text) sendKey(e, 0, QString(ch));
}

}  // namespace qvtest
