// The five export options panels: each lays out its controls over exportOptionsPanel, which
// does the showing, storing, name rule and export for all of them.
#include "model/IRTargetDescription.h"
#include "ui/exportOptionsPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <optional>

namespace {

using macBox = IRExportPanels::macOSBox; // QFrame has a "Box" of its own
using Kind = IRExportPanels::panelKind;

// Rows 0 and 1 hold the name field and the rule, row 2 the format, then come the presets, the
// column titles, one row per size, the note, and the export button, each added at the grid's next
// free row.
class macExportOptions : public exportOptionsPanel {
public:
  macExportOptions(std::shared_ptr<IRTargetDescription> target)
      : exportOptionsPanel(Kind::macOS, std::move(target)) {
    addNameField(tr("Mac Application Icon"));
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(title(kCaptionFormat()));
    formatRow->addSpacing(8);
    // The group makes the two radios exclusive.
    auto* group = new QButtonGroup(this);
    for (const QString& caption : {tr("ICNS file"), tr("Iconset")}) {
      auto* radio = new QRadioButton(caption, this);
      group->addButton(radio);
      format.push_back(radio);
      formatRow->addWidget(radio);
      // Both radios emit toggled on every switch; formatChanged reads only format[0], so both
      // calls give the same result.
      connect(radio, &QRadioButton::toggled, this, [this] { formatChanged(); });
    }
    // ICNS is checked first; toggled fires here and formatChanged enables the classic boxes.
    format[0]->setChecked(true);
    formatRow->addStretch(1);
    grid()->addLayout(formatRow, 2, 0, 1, 4);
    addPresets({tr("All"), tr("Normal"), tr("Medium"), tr("Small")});

    const int titles = grid()->rowCount();
    // Column 1 holds the classic boxes, column 2 the modern ones and column 3 the retina ones.
    grid()->addWidget(title(tr("24 + 8-Bit")), titles, 1);
    auto* modernTitle = title(tr("32-Bit ARGB"));
    modernTitle->setStyleSheet("background: white; padding: 1px 4px;");
    grid()->addWidget(modernTitle, titles, 2);
    grid()->addWidget(title(kCaptionRetina()), titles, 3);
    // Each of a size's three boxes is optional, given as its box and caption, with one help text
    // per column; an empty help text leaves that box without a tooltip.
    struct row {
      const char* size;
      std::optional<std::pair<macBox, const char*>> classic, modern, retina;
      const char *classicHelp, *modernHelp, *retinaHelp;
    };
    const row rows[] = {
        {"512", std::nullopt, std::pair(macBox::modern512, "512 x 512"),
         std::pair(macBox::retina512, "512@2x"), "", "App Store Logo", "App Store Retina Logo"},
        {"256", std::pair(macBox::classic256, "256 x 256"),
         std::pair(macBox::modern256, "256 x 256"), std::pair(macBox::retina256, "256@2x"),
         "eXtra large 10.0", "QuickLook Icon", "QuickLook Retina Icon"},
        {"128", std::pair(macBox::classic128, "128 x 128"),
         std::pair(macBox::modern128, "128 x 128"), std::pair(macBox::retina128, "128@2x"),
         "Thumbnail 10.0 +", "Thumbnail 10.7 +", "Thumbnail Retina"},
        {"48", std::pair(macBox::classic48, "48 x 48"), std::nullopt, std::nullopt,
         "\"Huge\" Classic icon, 10.0 ~ 10.8", "", ""},
        {"32", std::pair(macBox::classic32, "32 x 32"), std::pair(macBox::modern32, "32 x 32"),
         std::pair(macBox::retina32, "32@2x"), "Normal icon 10.0 +", "Normal Icon 10.7 +",
         "Normal Icon Retina"},
        {"18", std::nullopt, std::pair(macBox::modern18, "18 x 18"),
         std::pair(macBox::retina18, "18@2x"), "", "Sidebar 10.7 +", "Sidebar Retina 10.7 +"},
        {"16", std::pair(macBox::classic16, "16 x 16"), std::pair(macBox::modern16, "16 x 16"),
         std::pair(macBox::retina16, "16@2x"), "Small icon 10.0 +", "Small Icon 10.7 +",
         "Small Icon Retina"},
    };
    // Each size takes the next grid row, and a missing box leaves its cell empty; for example, the
    // 512 row has no classic box and the 48 row has only one.
    for (const row& r : rows) {
      const int at = grid()->rowCount();
      if (r.classic) {
        QCheckBox* box = addMacBox(r.classic->second, r.classic->first, r.classicHelp);
        grid()->addWidget(box, at, 1);
        // The hidden box stays in sizeBoxes, so its tick is still read and written, and
        // formatChanged still enables and disables it.
        if (r.classic->first == macBox::classic256)
          box->hide(); // kept for stored options that hold it
      }
      if (r.modern)
        grid()->addWidget(addMacBox(r.modern->second, r.modern->first, r.modernHelp), at, 2);
      if (r.retina)
        grid()->addWidget(addMacBox(r.retina->second, r.retina->first, r.retinaHelp), at, 3);
    }
    auto* info = new QLabel(kCaptionIconVersionInfo(), this);
    // The note is shown greyed out.
    info->setEnabled(false);
    grid()->addWidget(info, grid()->rowCount(), 0, 1, 4);
    addExportButton(grid()->rowCount());
  }
};

// The name field and rule take rows 0 and 1, then come a title row with Reset at the right, the
// standard and classic columns, the "Other sizes" block, and the export button.
class ICOExportOptions : public exportOptionsPanel {
public:
  ICOExportOptions(std::shared_ptr<IRTargetDescription> target)
      : exportOptionsPanel(Kind::windows, std::move(target)) {
    addNameField(tr("Windows Application Icon"));
    const int titles = grid()->rowCount();
    grid()->addWidget(title(tr("Standard")), titles, 0);
    grid()->addWidget(title(tr("Classic mode")), titles, 1);
    resetButton = new QPushButton(tr("Reset"), this);
    grid()->addWidget(resetButton, titles, 3, Qt::AlignRight);
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    // Boxes are made in their index order (the tags "128", "48", ... "8") and placed by size.
    std::map<std::string, QCheckBox*> boxes;
    // Boxes are kept by tag so that they can be placed below in a different order from the one
    // they were made in.
    for (const std::string& tag : IRExportPanels::panelTags(Kind::windows))
      boxes[tag] = addTaggedBox(QString::fromStdString(tag + " x " + tag), tag);
    // The Standard column fills rows titles+1 to titles+4 with 256, 48, 32 and 16; the Classic
    // column starts on the same first row.
    int row = titles + 1;
    for (const char* tag : {"256", "48", "32", "16"})
      grid()->addWidget(boxes[tag], row++, 0);
    row = titles + 1;
    for (const char* tag : {"64", "24"})
      grid()->addWidget(boxes[tag], row++, 1);
    // The first row after the four Standard rows.
    const int other = titles + 5;
    grid()->addWidget(title(tr("Other sizes")), other, 0, 1, 3);
    // Each inner array is one grid column, read top to bottom, and null cells are skipped; the
    // seven sizes fill rows other+1 to other+3.
    const char* columns[3][3] = {{"128", "96", "40"}, {"22", "14", "10"}, {"8", nullptr, nullptr}};
    for (int column = 0; column < 3; ++column)
      for (int i = 0; i < 3; ++i)
        if (columns[column][i])
          grid()->addWidget(boxes[columns[column][i]], other + 1 + i, column);
    // This is the first row after the three rows of other sizes.
    addExportButton(other + 4);
  }
};

class iOSExportOptions : public exportOptionsPanel {
public:
  iOSExportOptions(std::shared_ptr<IRTargetDescription> target)
      : exportOptionsPanel(Kind::iOS, std::move(target)) {
    addNameField(tr("iOS Application Icon"));
    addPresets({tr("Both"), tr("iPhone only"), tr("iPad only")});
    struct box {
      const char* caption;
      const char* tag;
      const char* help;
    };
    struct row {
      const char* title;
      std::vector<box> boxes;
    };
    // Each row is a title followed by up to three boxes; a box's tag is the file name it stands
    // for.
    const row rows[] = {
        {"iPhone app",
         {{"@1x", "AppIcon60x60.png", "60 x 60 - Not required for iOS 9"},
          {"@2x", "AppIcon60x60@2x.png", "120 x 120"},
          {"@3x", "AppIcon60x60@3x.png", "180 x 180"}}},
        {"iPad app",
         {{"@1x", "AppIcon76x76~ipad.png", "76 x 76"},
          {"@2x", "AppIcon76x76@2x~ipad.png", "152 x 152"},
          {"Pro @2x", "AppIcon83.5x83.5@2x~ipad.png", "167 x 167"}}},
        {"Spotlight",
         {{"@1x", "Spotlight40x40.png", "40 x 40 - Required for iPad"},
          {"@2x", "Spotlight40x40@2x.png", "80 x 80 - Required for iPhone and iPad"},
          {"@3x", "Spotlight40x40@3x.png", "120 x 120 - Required for iPhone"}}},
        {"Settings",
         {{"@1x", "Settings29x29.png", "29 x 29 - Required for iPad"},
          {"@2x", "Settings29x29@2x.png", "58 x 58 - Required for iPad and iPhone"},
          {"@3x", "Settings29x29@3x.png", "87 x 87 - Required for iPhone"}}},
        {"App Store",
         {{"@2x - Required when submitting", "appStore-LargeIcon.png", "1024 x 1024"}}},
    };
    for (const row& r : rows) {
      const int at = grid()->rowCount();
      // The row title goes in column 0, not bold and aligned right.
      grid()->addWidget(title(tr(r.title), false), at, 0, Qt::AlignRight);
      // Boxes fill columns 1 to 3, and a row with a single box (App Store) spans all three.
      for (std::size_t i = 0; i < r.boxes.size(); ++i)
        grid()->addWidget(addTaggedBox(tr(r.boxes[i].caption), r.boxes[i].tag, r.boxes[i].help), at,
                          int(i) + 1, 1, r.boxes.size() == 1 ? 3 : 1);
    }
    addExportButton(grid()->rowCount());
  }
};

class faviconExportOptions : public exportOptionsPanel {
public:
  // This panel has no name field, so addExportButton enables the button from the start and
  // canExport does nothing.
  faviconExportOptions(std::shared_ptr<IRTargetDescription> target)
      : exportOptionsPanel(Kind::favicon, std::move(target)) {
    grid()->addWidget(title(tr("Standard sizes")), 0, 0, 1, 3);
    std::map<std::string, QCheckBox*> boxes;
    for (const std::string& tag : IRExportPanels::panelTags(Kind::favicon))
      boxes[tag] = addTaggedBox(QString::fromStdString(tag + " x " + tag), tag);
    // The two sizes get longer captions once they exist, replacing the "N x N" caption.
    boxes["24"]->setText(tr("24 x 24 - IE9 \"Pinned site\"."));
    boxes["64"]->setText(tr("64 x 64 - Safari \"Reading list\""));
    grid()->addWidget(boxes["16"], 1, 0);
    grid()->addWidget(boxes["32"], 1, 1);
    grid()->addWidget(boxes["48"], 1, 2);
    grid()->addWidget(title(tr("Other sizes")), 2, 0, 1, 3);
    grid()->addWidget(boxes["24"], 3, 0, 1, 3);
    grid()->addWidget(boxes["64"], 4, 0, 1, 3);
    grid()->addWidget(title(tr("PNG versions")), 5, 0, 1, 3);
    // The PNG boxes are kept in pngVersion, not sizeBoxes, so showControls and controls handle
    // them through pngTags; the first is captioned 16 x 16 and any other 32 x 32.
    const auto& tags = IRExportPanels::faviconPNGTags();
    for (std::size_t i = 0; i < tags.size(); ++i) {
      auto* box = new QCheckBox(i == 0 ? tr("16 x 16") : tr("32 x 32"), this);
      box->setProperty("tag", QString::fromStdString(tags[i]));
      pngVersion.push_back(box);
      grid()->addWidget(box, 6, int(i));
    }
    // This layout uses fixed rows 0 to 7, with no name field above.
    addExportButton(7);
  }
};

class safariExportOptions : public exportOptionsPanel {
public:
  // There is no name field here either, so the export button starts enabled.
  safariExportOptions(std::shared_ptr<IRTargetDescription> target)
      : exportOptionsPanel(Kind::safari, std::move(target)) {
    std::map<std::string, QCheckBox*> boxes;
    // at() throws std::out_of_range for a tag from panelTags that this map lacks.
    const std::map<std::string, QString> captions{
        {"apple-touch-icon-60x60.png", "@1x"},
        {"apple-touch-icon-120x120.png", "@2x"},
        {"apple-touch-icon-180x180.png", "@3x"},
        {"apple-touch-icon-76x76.png", "@1x"},
        {"apple-touch-icon-152x152.png", "@2x"},
        {"apple-touch-icon-167x167.png", "Pro @2x"},
        {"apple-touch-icon.png", tr("Generic ( 180x180px )")}};
    for (const std::string& tag : IRExportPanels::panelTags(Kind::safari))
      boxes[tag] = addTaggedBox(captions.at(tag), tag);
    grid()->addWidget(title(tr("iPhone"), false), 0, 0, Qt::AlignRight);
    grid()->addWidget(boxes["apple-touch-icon-60x60.png"], 0, 1);
    grid()->addWidget(boxes["apple-touch-icon-120x120.png"], 0, 2);
    grid()->addWidget(boxes["apple-touch-icon-180x180.png"], 0, 3);
    grid()->addWidget(title(tr("iPad"), false), 1, 0, Qt::AlignRight);
    grid()->addWidget(boxes["apple-touch-icon-76x76.png"], 1, 1);
    grid()->addWidget(boxes["apple-touch-icon-152x152.png"], 1, 2);
    grid()->addWidget(boxes["apple-touch-icon-167x167.png"], 1, 3);
    // The generic icon sits alone on row 2, spanning columns 1 to 3.
    grid()->addWidget(boxes["apple-touch-icon.png"], 2, 1, 1, 3);
    addExportButton(3);
  }
};

} // namespace

// The target's type is mapped to a panel kind; a type with no panel gets null.
exportOptionsPanel* exportOptionsPanel::create(const std::shared_ptr<IRTargetDescription>& target) {
  const auto kind = IRExportPanels::panelFor(std::int64_t(target->type()));
  if (!kind)
    return nullptr;
  switch (*kind) {
  case Kind::macOS:
    return new macExportOptions(target);
  case Kind::windows:
    return new ICOExportOptions(target);
  case Kind::iOS:
    return new iOSExportOptions(target);
  case Kind::favicon:
    return new faviconExportOptions(target);
  case Kind::safari:
    return new safariExportOptions(target);
  }
  // Reached only for a kind outside the five cases above.
  return nullptr;
}
