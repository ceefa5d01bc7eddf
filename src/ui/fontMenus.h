#pragma once

#include <QObject>
#include <QStringList>

class QComboBox;

// The label font's two pop-up menus: the family ("System Font" first, then every family the
// renderer can draw, each row in its own font) and the family's styles (row tag = the font
// name a text layer stores). A family with one face disables the style menu.
class fontMenus : public QObject {
  Q_OBJECT
public:
  fontMenus(QComboBox* family, QComboBox* style, QObject* parent = nullptr);

  // Shows a stored font name without raising fontChosen: the family and face it draws with.
  void load(const QString& fontName);
  // The font name of the selected style row.
  QString fontName() const;

  // The row a newly chosen family starts on: its Regular, Book, Roman, Normal or Medium face
  // (in that order), else its first.
  static int regularFace(const QStringList& styleNames);

  static QString kSystemFont() { return tr("System Font"); }
  static QString kRegular() { return tr("Regular"); }

signals:
  // The user chose a face (directly, or the regular face of a newly chosen family).
  void fontChosen(const QString& fontName);

private:
  void fillFamilies();
  void fillStyles(int familyRow);
  void familyChosen(int row);
  void styleChosen(int row);

  QComboBox* mFamily;
  QComboBox* mStyle;
  bool mFilled = false;
  bool updating = false;
};
