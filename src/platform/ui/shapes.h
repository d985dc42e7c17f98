// Shapes and lines: drawn inside their container, transparent to the mouse.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A shape: 0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded rectangle,
// 5 rounded square. BorderStyle 0 transparent, 1 solid, 2 dash, 3 dot,
// 4 dash-dot, 5 dash-dot-dot, 6 inside solid; FillStyle 0 solid, 1
// transparent (default), 2-7 hatches; BackStyle 0 transparent (default),
// 1 opaque (BackColor under the fill).
class Shape : public Control {
 public:
  explicit Shape(Container* container);

  int shape() const { return shape_; }  // the Shape property
  void setShape(int s);
  Color BorderColor() const { return borderColor_; }
  void setBorderColor(Color c);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int s);
  Color FillColor() const { return fillColor_; }
  void setFillColor(Color c);
  int FillStyle() const { return fillStyle_; }
  void setFillStyle(int s);
  int BackStyle() const { return backStyle_; }
  void setBackStyle(int s);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  void applyColors() override;
  bool isLightweight() const override { return true; }

 private:
  friend class ShapeWidget;
  int shape_ = 0;
  Color borderColor_ = 0;
  int borderWidth_ = 1;
  int borderStyle_ = 1;
  Color fillColor_ = 0;
  int fillStyle_ = 1;
  int backStyle_ = 0;
};

// A line from (X1, Y1) to (X2, Y2) in the container's units.
class Line : public Control {
 public:
  explicit Line(Container* container);

  float X1() const { return x1_; }
  float Y1() const { return y1_; }
  float X2() const { return x2_; }
  float Y2() const { return y2_; }
  void setX1(float v);
  void setY1(float v);
  void setX2(float v);
  void setY2(float v);
  void setPoints(float x1, float y1, float x2, float y2);
  Color BorderColor() const { return borderColor_; }
  void setBorderColor(Color c);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int s);

 protected:
  void copyPropertiesFrom(const Control& other) override;
  void applyGeometry() override;
  void applyColors() override {}
  bool isLightweight() const override { return true; }

 private:
  friend class LineWidget;
  float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;  // container units
  Color borderColor_ = 0;
  int borderWidth_ = 1;
  int borderStyle_ = 1;
};

}  // namespace ui
