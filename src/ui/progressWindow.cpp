/*
 * Shows a window-modal dialog that follows one BuildEngine. A 33 ms timer polls the engine's
 * caption and counters into two labels and a bar. A notification listener waits for the engine's
 * thread-ended message and switches the window to its finished state. While polling runs, Cancel,
 * Escape and the close box only ask the engine to stop; once the end has stopped the timer, the
 * same button (now Close) dismisses the dialog.
 */
#include "ui/progressWindow.h"

#include "base/cvNotificationCenter.h"
#include "engine/BuildEngine.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Forwards only the engine's thread-ended notification, handing its second value to the callback;
// every other notification name is ignored.
class endListener : public cvNotificationListener {
public:
  explicit endListener(std::function<void(const std::any&)> ended) : mEnded(std::move(ended)) {}
  void notificationReceived(const std::string& name, const std::any&,
                            const std::any& value2) override {
    if (name == BuildEngine::kThreadEnded && mEnded)
      mEnded(value2);
  }

private:
  std::function<void(const std::any&)> mEnded;
};

// Fills the caption's placeholders: with generated 40 and total 100, "<gc>" becomes 40, "<tic>"
// 100 and "<rc>" 60.
QString counted(QString text, std::int64_t generated, std::int64_t total) {
  return text.replace("<gc>", QString::number(generated))
      .replace("<tic>", QString::number(total))
      .replace("<rc>", QString::number(total - generated));
}

} // namespace

progressWindow::progressWindow(std::shared_ptr<BuildEngine> generator, QWidget* parent)
    : QDialog(parent), mgenerator(std::move(generator)) {
  setWindowTitle(QApplication::applicationDisplayName());
  setWindowModality(Qt::WindowModal);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setHorizontalSpacing(16);
  auto* picture = new QLabel(this);
  // The picture is the parent window's icon, else the application's, and it is hidden when neither
  // has one.
  const QIcon icon = parent ? parent->window()->windowIcon() : QApplication::windowIcon();
  picture->setPixmap(icon.pixmap(64, 64));
  picture->setFixedSize(64, 64);
  picture->setVisible(!icon.isNull());
  layout->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
  mLine1 = new QLabel(kCaptionAwaiting(), this);
  QFont bold = mLine1->font();
  bold.setBold(true);
  mLine1->setFont(bold);
  mLine1->setMinimumWidth(340);
  layout->addWidget(mLine1, 0, 1);
  mBar = new QProgressBar(this);
  mBar->setRange(0, 0); // indeterminate until the total is known
  mBar->setTextVisible(false);
  layout->addWidget(mBar, 1, 1);
  mLine2 = new QLabel(kCaptionAwaiting(), this);
  layout->addWidget(mLine2, 2, 1);
  mCancel = new QPushButton(kCaptionCancel(), this);
  layout->addWidget(mCancel, 3, 1, Qt::AlignRight);
  connect(mCancel, &QPushButton::clicked, this, &progressWindow::cancelPressed);

  // Every engine's end is announced to this listener, so the shared pointer carried as the
  // notification's second value is compared with this window's own generator; another build ending
  // leaves the window polling.
  mListener = std::make_shared<endListener>([this](const std::any& value) {
    const auto* engine = std::any_cast<std::shared_ptr<BuildEngine>>(&value);
    if (engine && *engine == mgenerator)
      generatorEnded();
  });
  cvNotificationCenter::shared().listen(mListener, BuildEngine::kThreadEnded);
  mtimer.setInterval(33);
  connect(&mtimer, &QTimer::timeout, this, &progressWindow::refresh);
  mtimer.start();
  // The labels show the engine's state at once instead of waiting for the first tick.
  refresh();
}

progressWindow::~progressWindow() = default;

void progressWindow::refresh() {
  const QString caption = QString::fromStdString(mgenerator->progressMainCaption());
  mLine1->setText(caption.isEmpty() ? kCaptionPreparing() : caption);
  const std::int64_t total = mgenerator->totalIcons();
  // A total of 0 means the targets are not counted yet, so the bar keeps its indeterminate 0..0
  // range and the second line says Preparing.
  if (total == 0) {
    mLine2->setText(kCaptionPreparing());
    return;
  }
  // Clamped to the total so "remaining" never goes below zero.
  const std::int64_t generated = std::min(mgenerator->generatedIcons(), total);
  mLine2->setText(counted(kCaptionIconCount(), generated, total));
  // The bar counts in int; builds never approach its range, but clamp anyway.
  mBar->setRange(0, int(std::min<std::int64_t>(total, 1 << 30)));
  mBar->setValue(int(std::min<std::int64_t>(generated, 1 << 30)));
}

void progressWindow::cancelPressed() {
  // An active timer means the build is still running: Cancel only asks the engine to stop, and the
  // button is disabled so it is not asked twice. After generatorEnded has stopped the timer, this
  // branch closes the dialog.
  if (mtimer.isActive()) {
    mgenerator->cancel();
    mCancel->setEnabled(false);
  } else {
    QDialog::reject();
  }
}

// Escape and the title bar's close take the same path, so they cannot dismiss the window while the
// build is still polling.
void progressWindow::reject() {
  cancelPressed();
}

void progressWindow::generatorEnded() {
  // Stopping the timer first flips cancelPressed into its closing branch; the final line reports
  // the total as generated.
  mtimer.stop();
  const std::int64_t total = mgenerator->totalIcons();
  mCancel->setText(kCaptionClose());
  mCancel->setEnabled(true);
  mLine1->setText(kCaptionCompleted());
  mLine2->setText(counted(kCaptionCompletedIconCount(), total, total));
  // A 0..1 range at value 1 draws a full, determinate bar in place of the moving one.
  mBar->setRange(0, 1);
  mBar->setValue(1);
  mBar->setEnabled(false);
  emit ended();
  close();
}
