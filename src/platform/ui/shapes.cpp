/*
 * Shape and Line controls draw through mouse-transparent widgets that read their owner's fields
 * directly in paintEvent. Each setter stores its value and repaints. Shape paints a rectangle,
 * ellipse or rounded rectangle, squared for odd shape values, with an optional back fill, a
 * pattern fill and a border. Line sizes its widget to the bounding box of its two end points,
 * padded by the border width, and draws the segment shifted by the widget's own origin.
 */
#include "platform/ui/shapes.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace ui {

namespace {
// Style 0 draws no border, 2 to 5 are dash patterns, and 1 or any other value is solid.
Qt::PenStyle borderPen(int style) {
  switch (style) {
    case 0: return Qt::NoPen;
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Style 0 is a solid fill, 2 to 7 are hatch patterns, and 1 or any other value fills nothing.
Qt::BrushStyle fillBrush(int style) {
  switch (style) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
  }
}
}  // namespace

class ShapeWidget : public QWidget {
 public:
  ShapeWidget(Shape* s, QWidget* parent) : QWidget(parent), s_(s) {
    // Clicks pass through the shape to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Shape values 2 and up are ellipses or rounded rectangles, which need antialiasing.
    p.setRenderHint(QPainter::Antialiasing, s_->shape_ >= 2);
    // Border style 0 means no pen, so width 0; otherwise the width is at least 1 px.
    const int bw = s_->borderStyle_ == 0 ? 0 : std::max(1, s_->borderWidth_);
    QRectF r = rect();
    // Odd shape values are drawn in a centred square. Example: a 100×60 widget gives a 60×60
    // square at x 20.
    if (s_->shape_ == 1 || s_->shape_ == 3 || s_->shape_ == 5) {
      const double side = std::min(r.width(), r.height());
      r = QRectF(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
    }
    // The rect is inset by half the pen width so the stroke stays inside the widget. Example:
    // width 4 gives an inset of 2.
    const double inset = bw / 2.0;
    r.adjust(inset, inset, -inset, -inset);
    // The corner radius is a sixth of the shorter side.
    const double radius = std::min(r.width(), r.height()) / 6.0;
    auto draw = [&](const QBrush& brush, const QPen& pen) {
      p.setBrush(brush);
      p.setPen(pen);
      switch (s_->shape_) {
        case 2:
        case 3: p.drawEllipse(r); break;
        case 4:
        case 5: p.drawRoundedRect(r, radius, radius); break;
        default: p.drawRect(r); break;
      }
    };
    // BackStyle 1 paints the back colour first, without a pen, so the pattern and border are drawn
    // over it.
    if (s_->backStyle_ == 1) draw(QBrush(toQColor(s_->BackColor())), Qt::NoPen);
    const Qt::BrushStyle fb = fillBrush(s_->fillStyle_);
    QPen pen = bw ? QPen(toQColor(s_->borderColor_), bw, borderPen(s_->borderStyle_), Qt::SquareCap, Qt::MiterJoin)
                  : QPen(Qt::NoPen);
    draw(fb == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(toQColor(s_->fillColor_), fb), pen);
  }

 private:
  Shape* s_;
};

Shape::Shape(Container* container) : Control(container) {
  setDefaultColors(vbWindowBackground, vbWindowText);
  attach(new ShapeWidget(this, container->containerWidget()));
}

void Shape::applyColors() {
  if (widget()) widget()->update();
}

// Each generated setter stores the value and schedules a repaint.
#define QV_SHAPE_SETTER(name, member, type) \
  void Shape::set##name(type v) {           \
    member = v;                             \
    if (widget()) widget()->update();       \
  }
QV_SHAPE_SETTER(Shape, shape_, int)
QV_SHAPE_SETTER(BorderColor, borderColor_, Color)
QV_SHAPE_SETTER(BorderWidth, borderWidth_, int)
QV_SHAPE_SETTER(BorderStyle, borderStyle_, int)
QV_SHAPE_SETTER(FillColor, fillColor_, Color)
QV_SHAPE_SETTER(FillStyle, fillStyle_, int)
QV_SHAPE_SETTER(BackStyle, backStyle_, int)
#undef QV_SHAPE_SETTER

void Shape::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const Shape*>(&other)) {
    shape_ = o->shape_;
    borderColor_ = o->borderColor_;
    borderWidth_ = o->borderWidth_;
    borderStyle_ = o->borderStyle_;
    fillColor_ = o->fillColor_;
    fillStyle_ = o->fillStyle_;
    backStyle_ = o->backStyle_;
    if (widget()) widget()->update();
  }
}

// ---- Line ------------------------------------------------------------------------

class LineWidget : public QWidget {
 public:
  LineWidget(Line* l, QWidget* parent) : QWidget(parent), l_(l) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (l_->borderStyle_ == 0) return;
    QPainter p(this);
    // End points are in container pixels, so the widget's own origin is subtracted to draw in its
    // coordinates.
    const QPoint origin = geometry().topLeft();
    const QPointF a(l_->unitsToPixels(l_->x1_) - origin.x(), l_->unitsToPixels(l_->y1_) - origin.y());
    const QPointF b(l_->unitsToPixels(l_->x2_) - origin.x(), l_->unitsToPixels(l_->y2_) - origin.y());
    p.setPen(QPen(toQColor(l_->borderColor_), std::max(1, l_->borderWidth_), borderPen(l_->borderStyle_)));
    p.drawLine(a, b);
  }

 private:
  Line* l_;
};

Line::Line(Container* container) : Control(container) {
  attach(new LineWidget(this, container->containerWidget()));
}

// The box is floor/ceil of the end points in pixels, padded by the border width. Example: (10.2,5)
// to (30.7,5) with pad 1 gives left 9, top 4, right 32, bottom 6, so the geometry is 9,4 with size
// 24×3.
void Line::applyGeometry() {
  if (!widget()) return;
  const int pad = std::max(1, borderWidth_);
  const double ax = unitsToPixels(x1_), ay = unitsToPixels(y1_), bx = unitsToPixels(x2_), by = unitsToPixels(y2_);
  const int l = int(std::floor(std::min(ax, bx))) - pad, t = int(std::floor(std::min(ay, by))) - pad;
  const int r = int(std::ceil(std::max(ax, bx))) + pad, btm = int(std::ceil(std::max(ay, by))) + pad;
  widget()->setGeometry(l, t, r - l + 1, btm - t + 1);
  widget()->update();
}

// Every coordinate goes through setPoints so the widget is moved and resized.
void Line::setX1(float v) { setPoints(v, y1_, x2_, y2_); }
void Line::setY1(float v) { setPoints(x1_, v, x2_, y2_); }
void Line::setX2(float v) { setPoints(x1_, y1_, v, y2_); }
void Line::setY2(float v) { setPoints(x1_, y1_, x2_, v); }

void Line::setPoints(float x1, float y1, float x2, float y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  applyGeometry();
}

void Line::setBorderColor(Color c) {
  borderColor_ = c;
  if (widget()) widget()->update();
}

// Width changes the padding, so the geometry is recomputed; colour and style only repaint.
void Line::setBorderWidth(int w) {
  borderWidth_ = w;
  applyGeometry();
}

void Line::setBorderStyle(int s) {
  borderStyle_ = s;
  if (widget()) widget()->update();
}

void Line::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const Line*>(&other)) {
    borderColor_ = o->borderColor_;
    borderWidth_ = o->borderWidth_;
    borderStyle_ = o->borderStyle_;
    // setPoints runs last so the geometry uses the copied width.
    setPoints(o->x1_, o->y1_, o->x2_, o->y2_);
  }
}

}  // namespace ui
