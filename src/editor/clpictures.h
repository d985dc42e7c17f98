// The pictures kept with the editor window, drawn by the program itself: the
// window icon, the 22 toolbar images, the placeholder of the empty work
// area, the picker's "no code buttons" picture and first preview, and the
// small cross of the edit dialog's close button.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace editor::pictures {

// Keys of the toolbar's image list in their order.
QStringList toolbarKeys();
// A 16 x 16 toolbar image by key; a null image for an unknown key.
QImage toolbarImage(const QString& key);
QImage windowIcon();        // 16 x 16
QImage workPlaceholder();   // 630 x 409
QImage noButtons();         // 752 x 343
QImage previewStart();      // 333 x 250
QImage closeCross();        // 9 x 8
QImage panelClose();        // 13 x 13

}  // namespace editor::pictures
