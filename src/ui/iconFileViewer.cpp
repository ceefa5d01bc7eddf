/*
 * Shows every image of an icon file in a read-only window. openFile has the reader parse the file,
 * then refuses it or warns about damage, keeps the raw bytes for Copy, and fills the list with one
 * row per element. The nested backgroundView tiles a picture behind the list; that tile is loaded
 * once and shared by all viewers. mThumbnail links the menu commands to fillList: the zoom items
 * step it through kThumbnailSizes, refill the list, and emit menusNeedUpdate so the zoom items are
 * enabled again by the new size.
 */
#include "ui/iconFileViewer.h"

#include "base/diagnosticSummary.h"
#include "iconfile/iconFileTypes.h"
#include "iconfile/iconReader.h"
#include "picture/DKPicture.h"
#include "ui/uiPictures.h"

#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {
// The steps the zoom items move through. Zoom in and out only step when mThumbnail is one of
// these; 64, the starting and "100%" size, is among them.
constexpr std::array<int, 5> kThumbnailSizes = {32, 64, 128, 256, 512};
}

// A function rather than a constant so the tiled picture can be chosen from outside; it is
// consulted only at the first paint of any viewer.
std::function<QString()> iconFileViewer::defaultBackgroundName = [] {
  return QStringLiteral("backgroundGrided-paper");
};

class iconFileViewer::backgroundView : public QWidget {
public:
  explicit backgroundView(QWidget* parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent* event) override {
    // Loaded once for every viewer on the first paint.
    static QImage tile;
    static bool loaded = false;
    // The tile keeps the pixel ratio of the first viewer that paints, and a later change of
    // defaultBackgroundName is not picked up.
    if (!loaded) {
      const auto picture = DKPicture::imageNamed(defaultBackgroundName().toStdString());
      // A missing picture gives an empty size.
      const QSize points = picture ? QSize(int(picture->width()), int(picture->height())) : QSize();
      tile = uiPictures::pictureImage(picture, points, devicePixelRatioF());
      loaded = true;
    }
    QPainter painter(this);
    // Only the area being repainted is tiled, anchored at the widget's origin so the pattern lines
    // up across partial repaints.
    uiPictures::drawTiled(painter, event->rect(), tile, QPoint(0, 0));
  }
};

iconFileViewer::iconFileViewer(QWidget* parent) : QMainWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  // The default alert is modal, uses the message as both title and text, and has a single
  // accepting button labelled with the reader's alert button text.
  showAlert = [this](const QString& message, const QString& details) {
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::NoButton, this);
    box.setInformativeText(details);
    box.addButton(QString::fromStdString(localized(iconReader::kAlertButton)),
                  QMessageBox::AcceptRole);
    box.exec();
  };
  mBackground = new backgroundView(this);
  setCentralWidget(mBackground);
  auto* layout = new QVBoxLayout(mBackground);
  // The margins let the tiled background show around the translucent, rounded list.
  layout->setContentsMargins(16, 16, 16, 16);
  mList = new QListWidget(mBackground);
  mList->setViewMode(QListView::IconMode);
  mList->setResizeMode(QListView::Adjust);
  mList->setMovement(QListView::Static);
  mList->setSpacing(12);
  mList->setWordWrap(true);
  mList->setSelectionMode(QAbstractItemView::SingleSelection);
  mList->setStyleSheet("QListWidget { background: rgba(255, 255, 255, 219); border: 1px solid "
                       "#B3B3B3; border-radius: 8px; }");
  layout->addWidget(mList);
  resize(760, 520);
}

iconFileViewer::~iconFileViewer() = default;

bool iconFileViewer::openFile(const std::filesystem::path& file,
                              const std::string& typeIdentifier) {
  // Filled in by the reader when it cannot read the file; used as the alert when nothing opens.
  iconReader::Alert alert;
  // What the reader finds wrong while it reads: a damaged file that still gives images opens
  // saying so; one that gives none opens no window (the reader's lines say why).
  diagnosticSummary problems(iconReader::kUnknownChunkLog);
  maIcon = iconReader::readFile(file, typeIdentifier, &alert);
  // A file that reads without failing but yields no elements is still refused: the icon is dropped
  // and the alert is rewritten, naming the damage when the summary counted any.
  if (maIcon && maIcon->elements.empty()) {
    maIcon.reset();
    alert.message = tr("\"%1\" holds no image that can be read.")
                        .arg(QString::fromStdString(file.filename().string()))
                        .toStdString();
    alert.informativeText = problems.count() ? tr("It is damaged: %1.")
                                                   .arg(QString::fromStdString(problems.describe()))
                                                   .toStdString()
                                             : tr("It holds no images.").toStdString();
  }
  if (!maIcon) {
    if (showAlert)
      showAlert(QString::fromStdString(alert.message),
                QString::fromStdString(alert.informativeText));
    return false;
  }
  // Partly damaged files still open, but the user is warned that only the listed images were read.
  if (problems.count() && showAlert)
    showAlert(tr("\"%1\" is damaged.").arg(QString::fromStdString(file.filename().string())),
              tr("Only the images listed could be read: %1.")
                  .arg(QString::fromStdString(problems.describe())));
  // Raw bytes kept for Copy; a file that cannot be opened or is larger than kMaxFileSize leaves
  // mFileBytes as it was, yet the window still opens.
  QFile in(QString::fromStdString(file.string()));
  if (in.open(QIODevice::ReadOnly) && in.size() <= qint64(iconReader::kMaxFileSize))
    mFileBytes = in.readAll();
  setWindowTitle(QString::fromStdString(file.filename().string()));
  setWindowFilePath(QString::fromStdString(file.string()));
  fillList();
  return true;
}

void iconFileViewer::fillList() {
  mList->clear();
  if (!maIcon)
    return;
  const qreal ratio = devicePixelRatioF();
  // The list is rebuilt from scratch at the current thumbnail side, so every zoom step costs a
  // full decode of every element.
  const int side = mThumbnail;
  mList->setIconSize({side, side});
  // Each cell leaves room for the text under the picture: side 64 gives a 120 x 120 cell, side 256
  // gives 304 x 312.
  mList->setGridSize({std::max(side + 48, 120), side + 56});
  for (const IconElementPtr& element : maIcon->elements) {
    if (!element)
      continue;
    // Decoded within the file's budget of pixels: a crafted file cannot exhaust memory.
    const IconPicturePtr picture = maIcon->decodedPicture(*element);
    QString text = QString::fromStdString(element->identifierText());
    if (element->dark)
      text += " " + tr("(dark)");
    if (picture) {
      text += QString("\n%1 x %2").arg(picture->width()).arg(picture->height());
      if (picture->dpi.x != 72)
        text += QString(" @ %1 dpi").arg(int(picture->dpi.x));
    } else if (maIcon->decodeBudget.exceeded()) {
      text += "\n" + tr("not decoded: %1").arg(QString::fromStdString(iconReader::budgetMessage()));
    } else {
      text += "\n" + tr("cannot be decoded");
    }
    auto* row = new QListWidgetItem(text, mList);
    // Rows without a picture keep only their text.
    if (!picture)
      continue;
    // Small elements are shown at their pixel size, larger ones scaled down to fit.
    QImage image = uiPictures::imageFromBitmap(picture->bitmap);
    const int longest = std::max(picture->width(), picture->height());
    // With side 64 and ratio 2, a 32-pixel element is shown at 32 points, scaled to 64 device
    // pixels with fast (sharp) scaling because 32 is not above 64; a 512-pixel element is shown at
    // 64 points, scaled to 128 pixels with smooth scaling.
    const qreal shown = std::min<qreal>(side, longest);
    image = image.scaled(QSize(int(shown * ratio), int(shown * ratio)), Qt::KeepAspectRatio,
                         longest * 1.0 > shown * ratio ? Qt::SmoothTransformation
                                                       : Qt::FastTransformation);
    image.setDevicePixelRatio(ratio);
    // Every row's icon is a transparent square of the full side with the picture centred in it, so
    // rows of different sizes line up.
    QPixmap canvas(QSize(side, side) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QSizeF size = QSizeF(image.size()) / ratio;
    painter.drawImage(QPointF((side - size.width()) / 2, (side - size.height()) / 2), image);
    painter.end();
    row->setIcon(QIcon(canvas));
  }
}

void iconFileViewer::enableMenuItems(menuEnabler& menus) {
  menus.enable(menuItem::fileClose);
  menus.enable(menuItem::editCopy, maIcon != nullptr);
  menus.enable(menuItem::viewZoomTo100);
  // Zoom in and out are disabled at the ends of kThumbnailSizes.
  menus.enable(menuItem::viewZoomIn, mThumbnail < kThumbnailSizes.back());
  menus.enable(menuItem::viewZoomOut, mThumbnail > kThumbnailSizes.front());
  menus.enable(menuItem::viewFullScreen);
  menus.setCaption(menuItem::viewFullScreen,
                   isFullScreen() ? tr("Exit Full Screen") : tr("Enter Full Screen"));
}

bool iconFileViewer::runMenuItem(menuItem item) {
  // `at` is the end iterator when mThumbnail is not one of the listed sizes; zoom in and out then
  // leave it unchanged, though the list is still refilled.
  const auto at = std::find(kThumbnailSizes.begin(), kThumbnailSizes.end(), mThumbnail);
  switch (item) {
  case menuItem::fileClose:
    close();
    return true;
  case menuItem::editCopy:
    if (maIcon)
      uiPictures::copyToClipboard(*maIcon, mFileBytes,
                                  maIcon->originalFormat == iconFileTypes::WindowsIconFile().UTI);
    return true;
  case menuItem::viewZoomIn:
    if (at != kThumbnailSizes.end() && at + 1 != kThumbnailSizes.end())
      mThumbnail = *(at + 1);
    break;
  case menuItem::viewZoomOut:
    if (at != kThumbnailSizes.end() && at != kThumbnailSizes.begin())
      mThumbnail = *(at - 1);
    break;
  case menuItem::viewZoomTo100:
    mThumbnail = 64;
    break;
  case menuItem::viewFullScreen:
    isFullScreen() ? showNormal() : showFullScreen();
    return true;
  default:
    return false;
  }
  // Only the zoom items reach here; the others return above.
  fillList();
  emit menusNeedUpdate();
  return true;
}
