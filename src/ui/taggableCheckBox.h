#pragma once

#include <QCheckBox>

// A check box that carries a text tag naming what it stands for (an element of an export
// option list, for example), so one handler can serve many boxes.
class taggableCheckBox : public QCheckBox {
  Q_OBJECT
public:
  using QCheckBox::QCheckBox;
  taggableCheckBox(const QString& caption, QString boxTag, QWidget* parent = nullptr)
      : QCheckBox(caption, parent), tag(std::move(boxTag)) {}

  QString tag;
};
