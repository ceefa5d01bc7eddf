#pragma once

#include "base/Value.h"
#include "engine/IRExportPanels.h"

#include <QFrame>

#include <memory>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class IRTargetDescription;

// The options panel of one target, a popup of the target's button: which sizes its build
// writes and, for the macOS, Windows and iOS targets, under what name. The controls live only
// in the panel while it is open; every close (a click elsewhere, Escape, or the export button)
// stores them as the target's export options and announces `closed`, so the target always
// ends with what the panel showed. One panel class per target type, made by `create`.
class exportOptionsPanel : public QFrame {
  Q_OBJECT
public:
  // The panel of the target's type; null for types without one.
  static exportOptionsPanel* create(const std::shared_ptr<IRTargetDescription>& target);

  IRExportPanels::panelKind kind() const { return mkind; }
  // Shows a list of options in the controls (the first job; the favicon panel also reads the
  // second).
  void displayScripts(const DictionaryArray& options);
  // The options the controls stand for.
  DictionaryArray settings() const;
  // Stores `settings()` as the target's export options, replacing the whole list.
  void saveSettings();
  // Applies the name rule to the name field: the red mark and the rule line in red, the
  // export button disabled, for a refused name.
  void canExport();
  // Shows the panel below a rectangle of `anchor` (the options button of the target button).
  void showBelow(QWidget* anchor, const QRect& rect);

  // The controls, for the window's tests.
  QLineEdit* iconName = nullptr;   // null in the favicon and touch-icon panels
  QLabel* fileNameError = nullptr; // the red mark beside the name field
  QLabel* nameRule = nullptr;      // the rule line
  QPushButton* exportButton = nullptr;
  QPushButton* resetButton = nullptr; // Windows panel only
  std::vector<QRadioButton*> format;  // macOS panel: ICNS file, Iconset
  // Size boxes; each carries its element ID as the "tag" property in the tagged panels, or
  // its IRExportPanels::macOSBox as "box" in the macOS panel.
  std::vector<QCheckBox*> sizeBoxes;
  std::vector<QCheckBox*> pngVersion; // favicon panel only
  // Applies preset segment `index` (macOS: All, Normal, Medium, Small; iOS: Both, iPhone
  // only, iPad only).
  void applyPreset(int index);
  void reset(); // the Windows panel's "Reset"

  static QString kCaptionExportThisIcon() { return tr("Export just this icon"); }
  static QString kCaptionNameInfo() {
    return tr("Names must not be blank, \".\" or \"..\" and cannot contain :, / or \\");
  }
  static QString kCaptionFormat() { return tr("Format"); }
  static QString kCaptionRetina() { return tr("Retina"); }
  static QString kCaptionIconVersionInfo() {
    return tr("24 + 8-Bit compatible 10.0, 32-Bit ARGB requires 10.7 +");
  }

signals:
  void closed();
  // "Export just this icon": the options are stored and the panel closes; building is the
  // window's.
  void exportRequested();

protected:
  exportOptionsPanel(IRExportPanels::panelKind kind, std::shared_ptr<IRTargetDescription> target);
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  // Layout helpers of the panels.
  QGridLayout* grid() const { return mgrid; }
  void addNameField(const QString& initialText);
  QCheckBox* addTaggedBox(const QString& caption, const std::string& tag, const QString& help = {});
  QCheckBox* addMacBox(const QString& caption, IRExportPanels::macOSBox box,
                       const QString& help = {});
  void addPresets(const QStringList& captions);
  void addExportButton(int row);
  QLabel* title(const QString& text, bool bold = true);
  // The macOS format choice: the classic boxes are enabled only for an ICNS file (their
  // ticks stay).
  void formatChanged();

private:
  void exportPressed();
  IRExportPanels::shown controls() const;
  void showControls(const IRExportPanels::shown& choices);

  IRExportPanels::panelKind mkind;
  std::shared_ptr<IRTargetDescription> mtarget;
  QGridLayout* mgrid;
  bool mstored = false;
};
