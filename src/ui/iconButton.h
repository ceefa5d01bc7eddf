#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QToolButton;
class dictionaryWrapper;

// A tile showing a picture over an in-place editable caption, with an optional options button
// and an optional check box. The document window builds its icon, target and style lists from
// it. The caption becomes editable on a double click (or `rename`) when the button allows
// renaming, and the edit ends on Return, Enter, Tab or loss of focus.
class iconButton : public QWidget {
  Q_OBJECT
public:
  explicit iconButton(QWidget* parent = nullptr);

  QString caption() const;
  void setCaption(const QString& text);
  QImage icon() const { return mIcon; }
  // Redraws the picture at once.
  void setIcon(const QImage& picture);
  // The picture area is a square of this many points about its current centre.
  int iconSize() const;
  void setIconSize(int points);
  // The picture area's width in device pixels of the screen the button is on.
  int iconSizePixel() const;
  bool selected() const { return mSelected; }
  void setSelected(bool value);
  bool hasOptions() const { return mHasOptions; }
  void setHasOptions(bool value);
  bool lockButton() const { return mLockButton; }
  void setLockButton(bool value);
  bool dragHighlight() const { return mDragHighlight; }
  void setDragHighlight(bool value);
  // The check box (hidden unless shown): "include in build" for targets.
  void setCheckVisible(bool visible);
  bool isChecked() const;
  void setChecked(bool checked); // raises nothing
  void setRenamable(bool value) { mRenamable = value; }
  bool isEditingCaption() const;

  // The record the host keeps on the button.
  std::shared_ptr<dictionaryWrapper> tag;
  QString oldLabel;

  // Acts as if clicked.
  void push();
  // Starts editing the caption.
  void rename();
  // Hides the caption; the picture area grows down by the caption's room.
  void hideCaption();
  QRect optionsButtonRect() const;

  static constexpr QSize kDesignSize{96, 104};

signals:
  void captionChanged(const QString& text);
  void clicked();
  void showOptions();
  void checkValueChanged(bool checked);
  void rightClick(const QPoint& globalPosition);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void layoutChildren();
  void showCaption();
  void endCaptionEdit();
  void updateOptionsVisibility();

  QImage mIcon;
  QString mCaption;
  QRect mCanvas{8, 8, 80, 80};
  int mIconSize = 80;
  bool mCaptionHidden = false;
  bool mSelected = false;
  bool mPressed = false;
  bool mHasOptions = false;
  bool mLockButton = false;
  bool mDragHighlight = false;
  bool mHovered = false;
  bool mRenamable = true;
  QLineEdit* captionField;
  QToolButton* optionsButton;
  QCheckBox* includeBox;
  QElapsedTimer lastTextFieldClick;
};
