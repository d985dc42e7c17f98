#include "platform/ui/image.h"

#include <QPainter>
#include <QWidget>

namespace ui {

class ImageWidget : public QWidget {
 public:
  ImageWidget(Image* img, QWidget* parent) : QWidget(parent), img_(img) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const auto& pic = img_->picture_;
    const int b = img_->borderStyle_ == 1 ? 1 : 0;
    if (!pic.isEmpty()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      const QRect to = img_->stretch_ ? rect().adjusted(b, b, -b, -b) : QRect(QPoint(b, b), pic.fullPixelSize());
      p.drawImage(to, fitted(pic.image(), to.size() * devicePixelRatioF()));
    }
    if (b) {
      p.setPen(Qt::black);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }

 private:
  // A picture larger than where it goes is drawn from a copy scaled to that
  // size by area averaging, as a picture scaled straight to it looks (the
  // painter's own smooth drawing samples only the nearest pixels, which
  // leaves out detail and shows noise when it shrinks a picture much). The
  // copy is kept while the picture and the size stay.
  const QImage& fitted(const QImage& image, QSizeF to) {
    const QSize size = to.toSize();
    if (size.isEmpty() || (image.width() <= size.width() && image.height() <= size.height())) return image;
    if (fittedKey_ != image.cacheKey() || fitted_.size() != size) {
      fitted_ = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      fittedKey_ = image.cacheKey();
    }
    return fitted_;
  }

  Image* img_;
  QImage fitted_;
  qint64 fittedKey_ = 0;
};

Image::Image(Container* container) : Control(container) {
  attach(new ImageWidget(this, container->containerWidget()));
}

void Image::setPicture(const ui::Picture& p) {
  picture_ = p;
  fit();
  if (widget()) widget()->update();
}

void Image::setStretch(bool b) {
  stretch_ = b;
  fit();
  if (widget()) widget()->update();
}

void Image::setBorderStyle(int b) {
  borderStyle_ = b;
  fit();
  if (widget()) widget()->update();
}

void Image::fit() {
  if (stretch_ || picture_.isEmpty()) return;
  const QSize s = picture_.fullPixelSize();
  const int b = borderStyle_ == 1 ? 2 : 0;
  setGeometryTwips(leftTwips(), topTwips(), float((s.width() + b) * kTwipsPerPixel),
                   float((s.height() + b) * kTwipsPerPixel));
}

void Image::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const Image*>(&other)) {
    stretch_ = o->stretch_;
    borderStyle_ = o->borderStyle_;
    setPicture(o->picture_);
  }
}

}  // namespace ui
