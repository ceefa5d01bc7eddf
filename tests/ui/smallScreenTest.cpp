// The document window on a small screen (1024 x 640 logical points, at scale 1 and 2, in a real
// X server): it opens within the screen, and every control of every region and palette page can
// be reached, scrolling where a region is too short.
#include "uiTestSupport.h"

#include "ui/DocumentWindow.h"
#include "ui/PropertiesPalette.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>

namespace fs = std::filesystem;

namespace {

bool isControl(QWidget* widget) {
  return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
         qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSlider*>(widget);
}

// Scrolls every scroll area around the control so that it shows, then tells whether the
// whole control (but for a point at its edge) is inside each of its ancestors up to the window.
QString unreachable(QWidget* control, QWidget* window) {
  for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(up);
        scroll && scroll->widget() && scroll->widget()->isAncestorOf(control)) {
      // The whole control (ensureWidgetVisible would show a text field's cursor only).
      const QRect inside(control->mapTo(scroll->widget(), QPoint(0, 0)), control->size());
      scroll->ensureVisible(inside.center().x(), inside.center().y(), inside.width() / 2 + 1,
                            inside.height() / 2 + 1);
    }
  QCoreApplication::processEvents();
  for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
    const QRect inside(control->mapTo(up, QPoint(0, 0)), control->size());
    // The panels hide their outer border past the window's edge: a point is no cut.
    if (!up->rect().contains(inside.adjusted(1, 1, -1, -1)))
      return QString("%1 \"%2\" (in %3) is cut off by %4 (%5 not within %6 x %7)")
          .arg(control->metaObject()->className(), control->toolTip(),
               control->parentWidget()->metaObject()->className(), up->metaObject()->className())
          .arg(QString("%1,%2 %3x%4")
                   .arg(inside.x())
                   .arg(inside.y())
                   .arg(inside.width())
                   .arg(inside.height()))
          .arg(up->width())
          .arg(up->height());
    if (up == window)
      break;
  }
  return {};
}

} // namespace

class smallScreenTest : public QObject {
  Q_OBJECT
public:
  explicit smallScreenTest(fs::path home) : mHome(std::move(home)) {}

private:
  fs::path mHome;

  // Every control shown in the window, with every palette page in turn.
  static void expectEveryControlReachable(DocumentWindow& window) {
    QStackedWidget* pages = window.layerProperties()->kindPages;
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      QCoreApplication::processEvents();
      for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!isControl(control) || !control->isVisibleTo(&window))
          continue;
        const QString problem = unreachable(control, &window);
        QVERIFY2(problem.isEmpty(), qPrintable(QString("page %1: %2").arg(page).arg(problem)));
      }
    }
  }

private slots:
  void theWindowOpensWithinTheScreen() {
    DocumentWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.newFile();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    QVERIFY2(available.size() == QSize(1024, 640), "the test runs on a 1024 x 640 point screen");
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QString("window %1,%2 %3x%4")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    expectEveryControlReachable(window);
  }

  // At the smallest size the window allows, the regions scroll rather than cut controls off.
  void everyControlIsReachableAtTheSmallestSize() {
    DocumentWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.newFile();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(window.minimumSize());
    QTRY_COMPARE(window.size(), window.minimumSize());
    expectEveryControlReachable(window);
  }
};

SIGIL_UI_TEST_MAIN(smallScreenTest)
#include "smallScreenTest.moc"
