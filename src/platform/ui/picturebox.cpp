/*
 * Runs a picture box control: a QFrame that draws the border, with a PictureCanvas inside it that
 * paints. The assigned picture_ is kept apart from image_, the RGB32 backing that drawing methods
 * write into. drawn_ records whether the backing holds drawing of its own. Until then the backing
 * can be dropped and made again from the picture, or can share the picture's pixels when the sizes
 * match. Each drawing call goes through drawOn(), which sets drawn_, and then changed(), which
 * schedules a repaint.
 */
#include "platform/ui/picturebox.h"

#include "platform/ui/picture_p.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace ui {

class PictureCanvas : public QWidget {
 public:
  PictureCanvas(PictureBox* box, QWidget* parent) : QWidget(parent), box_(box) {
    setMouseTracking(true);
    // paintEvent fills the whole rectangle it is given, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), toQColor(box_->BackColor()));
    // With no backing, the picture is drawn at its full pixel size from the top-left corner,
    // stretching a smaller decode back up. The picture is not fitted to the canvas.
    if (!box_->image_.isNull()) {
      p.drawImage(e->rect().topLeft(), box_->image_, e->rect());
    } else if (!box_->picture_.isEmpty()) {
      p.setClipRect(e->rect());
      p.drawImage(QRect(QPoint(0, 0), box_->picture_.fullPixelSize()), box_->picture_.image());
    }
  }
  void resizeEvent(QResizeEvent*) override { box_->resizeBacking(); }

 private:
  PictureBox* box_;
};

PictureBox::PictureBox(Container* container) : Control(container) {
  auto* f = new QFrame(container->containerWidget());
  f->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  canvas_ = new PictureCanvas(this, f);
  attach(f);
  listenTo(canvas_);
  applyGeometry();
}

PictureBox::~PictureBox() = default;

QWidget* PictureBox::containerWidget() const { return canvas_; }
QWidget* PictureBox::eventOrigin() const { return canvas_; }

void PictureBox::applyGeometry() {
  Control::applyGeometry();
  if (!canvas_ || !widget()) return;
  const int b = border();
  auto* f = qobject_cast<QFrame*>(widget());
  f->setFrameStyle(b ? (QFrame::WinPanel | QFrame::Sunken) : QFrame::NoFrame);
  const QSize s = widget()->size();
  // The canvas is inset by the border on every side: a 100 x 80 frame with border 2 gives a 96 x
  // 76 canvas, and it is never negative.
  canvas_->setGeometry(b, b, std::max(0, s.width() - 2 * b), std::max(0, s.height() - 2 * b));
  resizeBacking();
}

void PictureBox::applyColors() {
  Control::applyColors();
  if (widget()) widget()->setAutoFillBackground(true);
}

QSize PictureBox::canvasSize() const {
  const QSize s = canvas_ ? canvas_->size() : QSize();
  // Clamped to at least 1 x 1 so a backing image can always be created, even before the canvas is
  // laid out.
  return QSize(std::max(1, s.width()), std::max(1, s.height()));
}

void PictureBox::sharePicture() const {
  const QSize want = canvasSize();
  const QImage& pic = picture_.image();
  // Sharing needs a picture decoded at full size that exactly matches the canvas and is already
  // RGB32. QImage shares the pixels until one side writes.
  if (!picture_.isEmpty() && pic.size() == want && picture_.fullPixelSize() == want &&
      pic.format() == QImage::Format_RGB32)
    image_ = pic;
}

void PictureBox::ensureBacking() const {
  if (!image_.isNull()) return;
  sharePicture();
  if (!image_.isNull()) return;
  // When sharing is impossible, the backing is BackColor with the picture drawn at full pixel size
  // at the origin; it is built from a const method, on demand.
  QImage next = detail::newPixels(canvasSize().width(), canvasSize().height(), QImage::Format_RGB32);
  next.fill(toQColor(BackColor()));
  if (!picture_.isEmpty()) {
    QPainter p(&next);
    p.drawImage(QRect(QPoint(0, 0), picture_.fullPixelSize()), picture_.image());
  }
  image_ = next;
}

void PictureBox::resizeBacking() {
  // Without drawing of its own the backing is dropped and rebuilt later from the picture at the
  // new size.
  if (!drawn_) {
    // Nothing of the box's own: made again from the picture when needed.
    image_ = QImage();
    sharePicture();
    if (canvas_) canvas_->update();
    return;
  }
  const QSize want = canvasSize();
  // Drawn pixels are kept at the top-left. Growing fills the new area with BackColor, and
  // shrinking crops the right and bottom.
  if (want == image_.size() && !image_.isNull()) return;
  QImage next = detail::newPixels(want.width(), want.height(), QImage::Format_RGB32);
  next.fill(toQColor(BackColor()));
  if (!image_.isNull()) {
    QPainter p(&next);
    p.drawImage(QPoint(0, 0), image_);
  }
  image_ = next;
  if (canvas_) canvas_->update();
}

void PictureBox::repaintBacking() {
  // Throws away any drawing: the next backing comes from the picture and BackColor again, as
  // setPicture, setBackColor and Cls need.
  drawn_ = false;
  image_ = QImage();
  sharePicture();
  changed();
}

const QImage& PictureBox::backing() const {
  ensureBacking();
  return image_;
}

QImage& PictureBox::drawOn() {
  ensureBacking();
  // Setting drawn_ tells resizeBacking to keep these pixels rather than rebuild them from the
  // picture.
  drawn_ = true;
  return image_;
}

QImage& PictureBox::drawing() {
  QImage& img = drawOn();
  img.detach();  // the caller writes into the pixels
  changed();
  return img;
}

void PictureBox::changed() {
  if (canvas_) canvas_->update();
}

void PictureBox::setPicture(const ui::Picture& p) {
  picture_ = p;
  if (autoSize_ && !p.isEmpty()) {
    const QSize s = p.fullPixelSize();
    // AutoSize fits the frame to the picture plus the border on both sides: a 200 x 100 picture
    // with border 2 makes the frame 204 x 104 pixels, converted with kTwipsPerPixel.
    setGeometryTwips(leftTwips(), topTwips(), float((s.width() + 2 * border()) * kTwipsPerPixel),
                     float((s.height() + 2 * border()) * kTwipsPerPixel));
  }
  repaintBacking();
}

// Shares the pixels: drawing on the box afterwards leaves the picture as it was.
ui::Picture PictureBox::Image() const {
  ensureBacking();
  return ui::Picture(image_, ui::Picture::Format::Bmp);
}

void PictureBox::setAutoSize(bool b) {
  autoSize_ = b;
  if (b && !picture_.isEmpty()) setPicture(picture_);
}

void PictureBox::setBorderStyle(int b) {
  borderStyle_ = b;
  applyGeometry();
}

void PictureBox::setScaleMode(int m) {
  // Only mode 3 is kept; any other value, including 0, becomes 1.
  scaleMode_ = m == 3 ? 3 : 1;
}

float PictureBox::ScaleWidth() const {
  return float(pixelsToUnits(canvas_ ? canvas_->width() : 0));
}

float PictureBox::ScaleHeight() const {
  return float(pixelsToUnits(canvas_ ? canvas_->height() : 0));
}

void PictureBox::setBackColor(Color c) {
  Control::setBackColor(c);
  repaintBacking();
}

void PictureBox::Cls() {
  currentX_ = currentY_ = 0;
  repaintBacking();
}

QPointF PictureBox::toPx(float x, float y) const { return {unitsToPixels(x), unitsToPixels(y)}; }

namespace {
QColor colorArg(std::optional<Color> c, Color fallback) { return toQColor(c.value_or(fallback)); }

void setMode(QPainter& p, int drawMode) {
  // Draw modes 6 and 7 map to raster operations; every other mode keeps the painter's default
  // composition.
  if (drawMode == 6) p.setCompositionMode(QPainter::RasterOp_NotDestination);
  else if (drawMode == 7) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
}

Qt::PenStyle penStyle(int drawStyle) {
  switch (drawStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}
}  // namespace

void PictureBox::PSet(float x, float y, std::optional<Color> color) {
  QImage& image_ = drawOn();
  const QPointF p = toPx(x, y);
  // Coordinates are floored to whole pixels, so 2.9 units that convert to 10.7 pixels land on
  // pixel 10.
  const int px = int(std::floor(p.x())), py = int(std::floor(p.y()));
  const QColor c = colorArg(color, ForeColor());
  if (drawWidth_ <= 1) {
    // A one-pixel point is written with setPixel, which ignores DrawMode, and it is skipped
    // outside the backing.
    if (image_.valid(px, py)) image_.setPixel(px, py, c.rgb());
  } else {
    QPainter painter(&image_);
    setMode(painter, drawMode_);
    // A wider point fills a square centred on it: DrawWidth 3 at (10, 10) covers pixels 9 to 11,
    // and width 4 covers 8 to 11.
    painter.fillRect(QRect(px - drawWidth_ / 2, py - drawWidth_ / 2, drawWidth_, drawWidth_), c);
  }
  currentX_ = x;
  currentY_ = y;
  changed();
}

int32_t PictureBox::Point(float x, float y) const {
  ensureBacking();
  const QPointF p = toPx(x, y);
  const int px = int(std::floor(p.x())), py = int(std::floor(p.y()));
  // A point outside the backing returns -1 instead of a colour.
  if (!image_.valid(px, py)) return -1;
  return fromQColor(QColor(image_.pixel(px, py)));
}

void PictureBox::Line(float x1, float y1, float x2, float y2, std::optional<Color> color, LineKind kind) {
  QImage& image_ = drawOn();
  const QColor c = colorArg(color, ForeColor());
  QPainter p(&image_);
  setMode(p, drawMode_);
  const QPointF a = toPx(x1, y1), b = toPx(x2, y2);
  const QRectF box = QRectF(a, b).normalized();
  QPen pen(c, drawWidth_, penStyle(drawStyle_), Qt::SquareCap, Qt::MiterJoin);
  if (kind == LineOnly) {
    p.setPen(pen);
    p.drawLine(a, b);
  } else if (kind == BoxFill) {
    // One pixel is added so both end rows and columns are filled: (0,0) to (10,5) fills 11 x 6
    // pixels.
    p.fillRect(QRectF(box.topLeft(), box.size() + QSizeF(1, 1)), c);
  } else {
    // A plain box is first filled with FillColor when FillStyle is 0, then outlined with the pen.
    if (fillStyle_ == 0) p.fillRect(QRectF(box.topLeft(), box.size() + QSizeF(1, 1)), toQColor(fillColor_));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
  }
  currentX_ = x2;
  currentY_ = y2;
  changed();
}

void PictureBox::PaintPicture(const ui::Picture& pic, float x1, float y1, std::optional<float> w1,
                              std::optional<float> h1, std::optional<float> x2, std::optional<float> y2,
                              std::optional<float> w2, std::optional<float> h2) {
  if (pic.isEmpty()) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
  const QImage& src = pic.image();
  const QSize full = pic.fullPixelSize().isValid() ? pic.fullPixelSize() : src.size();
  // The picture's own size in this box's units.
  const float picW = float(pixelsToUnits(full.width())), picH = float(pixelsToUnits(full.height()));
  // Missing sizes default to the picture's full size in this box's units, so PaintPicture(pic, x,
  // y) draws it at its natural size.
  const double dw = unitsToPixels(w1.value_or(picW)), dh = unitsToPixels(h1.value_or(picH));
  // Source rectangle in the decoded image's pixels.
  const double sx = src.width() / double(std::max(1, full.width()));
  const double sy = src.height() / double(std::max(1, full.height()));
  double srcX = unitsToPixels(x2.value_or(0)) * sx, srcY = unitsToPixels(y2.value_or(0)) * sy;
  double srcW = unitsToPixels(w2.value_or(picW)) * sx, srcH = unitsToPixels(h2.value_or(picH)) * sy;
  bool flipH = dw < 0, flipV = dh < 0;
  // A negative source width mirrors the image and moves the start back: srcX 100 with srcW -50
  // becomes srcX 50 with srcW 50. A negative destination width mirrors too, and the two cancel.
  if (srcW < 0) {
    flipH = !flipH;
    srcX += srcW;
    srcW = -srcW;
  }
  if (srcH < 0) {
    flipV = !flipV;
    srcY += srcH;
    srcH = -srcH;
  }
  const QRect srcRect(int(std::lround(srcX)), int(std::lround(srcY)), int(std::lround(srcW)), int(std::lround(srcH)));
  // A source or destination of zero size draws nothing and leaves the box unchanged.
  if (srcRect.width() <= 0 || srcRect.height() <= 0 || dw == 0 || dh == 0) return;
  // A part inside the picture is drawn straight from it; a mirrored one, or
  // one reaching beyond the picture (black there), goes through a copy.
  const bool direct = !flipH && !flipV && src.rect().contains(srcRect);
  QImage part;
  if (!direct) {
    part = src.copy(srcRect);
    if (flipH || flipV) part = part.mirrored(flipH, flipV);
  }
  const QPointF a = toPx(x1, y1);
  QRectF dest(a.x(), a.y(), dw, dh);
  dest = dest.normalized();
  QImage& image_ = drawOn();
  QPainter p(&image_);
  setMode(p, drawMode_);
  // Smooth filtering is turned on only when the rounded target size differs from the source
  // rectangle, so drawing at 1:1 copies pixels exactly.
  const bool scaled = std::lround(dest.width()) != srcRect.width() || std::lround(dest.height()) != srcRect.height();
  p.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
  const QRect target(int(std::lround(dest.x())), int(std::lround(dest.y())), int(std::lround(dest.width())),
                     int(std::lround(dest.height())));
  if (direct)
    p.drawImage(target, src, srcRect);
  else
    p.drawImage(target, part);
  changed();
}

void PictureBox::Print(const QString& text) {
  QImage& image_ = drawOn();
  QPainter p(&image_);
  p.setFont(toQFont(Font()));
  p.setPen(toQColor(ForeColor()));
  const QPointF at = toPx(currentX_, currentY_);
  const QFontMetrics fm(p.font());
  // The text's top is at CurrentY, so the baseline is set one ascent below it. CurrentY then moves
  // down one line height and CurrentX returns to 0.
  p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
  currentY_ += float(pixelsToUnits(fm.height()));
  currentX_ = 0;
  changed();
}

float PictureBox::TextWidth(const QString& text) const {
  return float(pixelsToUnits(QFontMetrics(toQFont(Font())).horizontalAdvance(text)));
}

float PictureBox::TextHeight(const QString& text) const {
  // The height of a single line in the box's font, whatever the text holds.
  return float(pixelsToUnits(QFontMetrics(toQFont(Font())).height()));
}

float PictureBox::ScaleX(float v, int fromMode, int toMode) const {
  // Twips per unit: 1 twips, 3 pixels, 8 HIMETRIC (1440 / 2540 twips).
  auto tw = [](int mode) { return mode == 3 ? double(kTwipsPerPixel) : mode == 8 ? 1440.0 / 2540.0 : 1.0; };
  // Mode 0 on either side means the box's own ScaleMode.
  if (fromMode == 0) fromMode = scaleMode_;
  if (toMode == 0) toMode = scaleMode_;
  return float(v * tw(fromMode) / tw(toMode));
}

void PictureBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const PictureBox*>(&other)) {
    autoRedraw_ = o->autoRedraw_;
    autoSize_ = o->autoSize_;
    borderStyle_ = o->borderStyle_;
    scaleMode_ = o->scaleMode_;
    drawWidth_ = o->drawWidth_;
    drawMode_ = o->drawMode_;
    drawStyle_ = o->drawStyle_;
    fillStyle_ = o->fillStyle_;
    fillColor_ = o->fillColor_;
    // Geometry is applied before setPicture, so AutoSize sizes the frame with the copied border.
    applyGeometry();
    setPicture(o->picture_);
  }
}

}  // namespace ui
