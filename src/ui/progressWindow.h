#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class cvNotificationListener;
class BuildEngine;

// The small window a build shows while it runs, bound to one generator: what is being made,
// "Generated <n> out of <total>, <remaining> remaining." and a bar, polled every 33 ms, with a
// Cancel button that stops the build between targets. It closes itself when the generator
// announces its end ("generatorThread.ended"); the build's errors reach the user in one
// message box of the application.
class progressWindow : public QDialog {
  Q_OBJECT
public:
  progressWindow(std::shared_ptr<BuildEngine> generator, QWidget* parent = nullptr);
  ~progressWindow() override;

  // Reads the generator's caption and counters into the window (the timer's work).
  void refresh();
  bool isPolling() const { return mtimer.isActive(); }

  QLabel* line1() const { return mLine1; }
  QLabel* line2() const { return mLine2; }
  QProgressBar* bar() const { return mBar; }
  QPushButton* cancelButton() const { return mCancel; }

  static QString kCaptionAwaiting() { return tr("Awaiting Icon Generator"); }
  static QString kCaptionPreparing() { return tr("Preparing to generate icons..."); }
  static QString kCaptionIconCount() { return tr("Generated <gc> out of <tic>, <rc> remaining."); }
  static QString kCaptionCompleted() { return tr("Icon generation has been completed."); }
  static QString kCaptionCompletedIconCount() {
    return tr("\u2713 Generated a total of <tic> icons.");
  }
  static QString kCaptionCancel() { return tr("Cancel"); }
  static QString kCaptionClose() { return tr("Close"); }

signals:
  // The generator ended and the window is closing.
  void ended();

protected:
  void reject() override; // Escape and the title bar's close act as Cancel

private:
  void cancelPressed();
  void generatorEnded();

  std::shared_ptr<BuildEngine> mgenerator;
  std::shared_ptr<cvNotificationListener> mListener;
  QTimer mtimer;
  QLabel* mLine1;
  QLabel* mLine2;
  QProgressBar* mBar;
  QPushButton* mCancel;
};
