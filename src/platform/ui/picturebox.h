// Picture boxes: a container with a picture and a drawing that is kept.
//
// Until something is drawn, the kept drawing is only the background and the
// picture: it is not held as pixels of its own (a picture that fills the box
// exactly is shared, copy-on-write), so a box showing a large picture costs
// the picture's pixels once.
#pragma once

#include <QImage>

#include <optional>

#include "platform/ui/control.h"
#include "platform/ui/picture.h"

namespace ui {

// A picture box. Its drawing is always kept in a backing image (as with
// AutoRedraw on): the background colour, the Picture at the top-left corner,
// then whatever the drawing calls add. Image() gives that drawing as a
// Picture. Coordinates of drawing calls, of mouse events and of the controls
// it holds follow ScaleMode (1 twips, 3 pixels). BorderStyle 1 (default)
// has a sunken border of 2 pixels; ScaleWidth/ScaleHeight are the inside.
class PictureBox : public Control, public Container {
 public:
  explicit PictureBox(Container* container);
  ~PictureBox() override;

  const ui::Picture& Picture() const { return picture_; }
  void setPicture(const ui::Picture& p);
  // The kept drawing as a picture.
  ui::Picture Image() const;
  bool AutoRedraw() const { return autoRedraw_; }
  void setAutoRedraw(bool b) { autoRedraw_ = b; }
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool b);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int b);
  int ScaleMode() const { return scaleMode_; }
  void setScaleMode(int m);
  float ScaleWidth() const;
  float ScaleHeight() const;
  void setBackColor(Color c) override;

  // Drawing state.
  int DrawWidth() const { return drawWidth_; }
  void setDrawWidth(int w) { drawWidth_ = std::max(1, w); }
  // 13 copy pen (default), 6 invert, 7 xor pen.
  int DrawMode() const { return drawMode_; }
  void setDrawMode(int m) { drawMode_ = m; }
  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 transparent.
  int DrawStyle() const { return drawStyle_; }
  void setDrawStyle(int s) { drawStyle_ = s; }
  // 0 solid, 1 transparent (default).
  int FillStyle() const { return fillStyle_; }
  void setFillStyle(int s) { fillStyle_ = s; }
  Color FillColor() const { return fillColor_; }
  void setFillColor(Color c) { fillColor_ = c; }
  float CurrentX() const { return currentX_; }
  float CurrentY() const { return currentY_; }
  void setCurrentX(float x) { currentX_ = x; }
  void setCurrentY(float y) { currentY_ = y; }

  // Clears the drawing to the background colour and the Picture.
  void Cls();
  // Sets one pixel (no colour: the ForeColor).
  void PSet(float x, float y, std::optional<Color> color = {});
  // The colour of the pixel at x, y; -1 outside the box.
  int32_t Point(float x, float y) const;
  enum LineKind { LineOnly = 0, Box = 1, BoxFill = 2 };
  // A line, or a box (filled with FillColor when FillStyle is 0), or a box
  // filled with the colour (no colour: the ForeColor).
  void Line(float x1, float y1, float x2, float y2, std::optional<Color> color = {}, LineKind kind = LineOnly);
  // Draws the rectangle (x2, y2, w2, h2) of the picture stretched into the
  // rectangle (x1, y1, w1, h1); a negative width or height mirrors it.
  // Missing sizes are the picture's own; a missing source is the whole
  // picture. All values in this box's scale.
  void PaintPicture(const ui::Picture& pic, float x1, float y1, std::optional<float> w1 = {},
                    std::optional<float> h1 = {}, std::optional<float> x2 = {}, std::optional<float> y2 = {},
                    std::optional<float> w2 = {}, std::optional<float> h2 = {});
  // Writes text at CurrentX/CurrentY with the box's font and ForeColor.
  void Print(const QString& text);
  float TextWidth(const QString& text) const;
  float TextHeight(const QString& text) const;
  // Twips/pixels conversions of this box (ScaleX/ScaleY with modes 1 and 3).
  float ScaleX(float v, int fromMode, int toMode) const;
  float ScaleY(float v, int fromMode, int toMode) const { return ScaleX(v, fromMode, toMode); }

  // Direct access to the kept drawing (pixels, the inside of the box), for
  // work over whole pixel buffers; call Refresh() after changing it.
  const QImage& backing() const;
  QImage& drawing();

  // Container
  QWidget* containerWidget() const override;
  Form* form() const override { return Control::form(); }
  double twipsPerUnit() const override { return scaleMode_ == 3 ? kTwipsPerPixel : 1.0; }

  double unitsToPixels(double v) const override { return v * twipsPerUnit() / kTwipsPerPixel; }
  double pixelsToUnits(double px) const override { return px * kTwipsPerPixel / twipsPerUnit(); }

 protected:
  void copyPropertiesFrom(const Control& other) override;
  void applyGeometry() override;
  void applyColors() override;
  QWidget* eventOrigin() const override;

 private:
  friend class PictureCanvas;
  void resizeBacking();
  void repaintBacking();
  // The kept drawing as pixels, made from the background and the picture
  // when nothing has been drawn.
  void ensureBacking() const;
  void sharePicture() const;
  QImage& drawOn();  // the pixels to draw on; marks the drawing as the box's own
  QSize canvasSize() const;
  void changed();
  QPointF toPx(float x, float y) const;
  int border() const { return borderStyle_ == 1 ? 2 : 0; }
  QWidget* canvas_ = nullptr;
  ui::Picture picture_;
  mutable QImage image_;  // null: the background and the picture, not made yet
  bool drawn_ = false;    // drawn on since the last Cls, picture or background
  bool autoRedraw_ = false;
  bool autoSize_ = false;
  int borderStyle_ = 1;
  int scaleMode_ = 1;
  int drawWidth_ = 1;
  int drawMode_ = 13;
  int drawStyle_ = 0;
  int fillStyle_ = 1;
  Color fillColor_ = 0;
  float currentX_ = 0, currentY_ = 0;
};

}  // namespace ui
