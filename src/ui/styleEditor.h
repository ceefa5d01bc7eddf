#pragma once

#include <QFrame>

#include <memory>

class colorWell;
class IRFiller;
class QComboBox;
class QLineEdit;
class QToolButton;
class rotationField;

// One tile of the style sheet editor: edits a copy of one fill (its type, name, two colours
// and gradient direction) and previews it. The fill table is never touched from here.
class styleEditor : public QFrame {
  Q_OBJECT
public:
  explicit styleEditor(QWidget* parent = nullptr);

  // Makes a copy of the fill (same ID, a deep clone of its dictionary) and shows it; loading
  // the controls writes nothing.
  void editStyle(const std::shared_ptr<IRFiller>& fill);
  // The copy being edited.
  std::shared_ptr<IRFiller> fill() const { return mfill; }
  // Reloads the type, wells and dial from the copy.
  void updateColors();
  // Exchanges the two colours.
  void swapColor();
  // Redraws the direction dial.
  void tickleDial();

  QWidget* preview;
  QComboBox* colorType;
  QLineEdit* styleName;
  colorWell* primaryColor;
  colorWell* secondaryColor;
  rotationField* direction;
  QToolButton* actionButton;

  static constexpr QSize kSize{300, 96};
  static QString kSolidColor() { return tr("Solid Color"); }
  static QString kLinearGradient() { return tr("Linear Gradient"); }
  static QString kRadialGradient() { return tr("Radial Gradient"); }

signals:
  void action(styleEditor* tile);

private:
  void typeChosen(int row);
  void showTypeControls(int type);
  std::shared_ptr<IRFiller> mfill;
  bool updating = false;
};
