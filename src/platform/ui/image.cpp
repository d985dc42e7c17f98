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
      if (img_->stretch_) p.drawImage(rect().adjusted(b, b, -b, -b), pic.image());
      else p.drawImage(QRect(QPoint(b, b), pic.fullPixelSize()), pic.image());
    }
    if (b) {
      p.setPen(Qt::black);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }

 private:
  Image* img_;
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
