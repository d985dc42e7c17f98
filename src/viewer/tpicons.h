// The main window's designed pictures, drawn by the program itself: the
// window icon, the seventeen toolbar images and the placeholders of the
// category column, the single-picture panel and the floating panels.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace viewer {

// Keys of the toolbar's image list in their order.
QStringList toolbarImageKeys();
// A 16 x 16 toolbar image by key ("gb", "xs", ... "cm"); a null image for an unknown key.
QImage toolbarImage(const QString& key);

QImage windowIcon();            // 16 x 16
QImage buttonPlaceholder(int n);  // 100 x 75, numbered n
QImage barBackImage();          // 108 x 17 (back arrow)
QImage barNextImage();          // 108 x 17 (next arrow)
QImage coverPlaceholder();      // 640 x 480
QImage redrawHint();            // 124 x 42 ("redrawing" sign over the panel)
QImage closeGlyph();            // 8 x 8 cross of the small close buttons
QImage clockDecoration();       // 34 x 34 of the slideshow panel

}  // namespace viewer
