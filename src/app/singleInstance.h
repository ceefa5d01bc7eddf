#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One running editor per user: a second start hands its files to the first through a local
// socket and ends. What arrives on the socket is outside input: the peer must be the same
// user, the message must be small and well formed, and every path must be absolute and exist;
// anything else is dropped whole.
//
// Message: "SIGILCRAFT-OPEN/1" NUL, then each path in UTF-8 followed by NUL, then one more NUL.
// An empty list asks for a new document.
class singleInstance : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 kMaxMessageBytes = 256 * 1024;
  static constexpr int kMaxPaths = 256;
  static constexpr int kTimeoutMs = 3000;

  // The socket's name for this user: in $XDG_RUNTIME_DIR (private to the user) when it is
  // usable, else the temporary folder with the user's ID in the name.
  static QString serverName();

  explicit singleInstance(QString name = serverName(), QObject* parent = nullptr);
  ~singleInstance() override;

  // Becomes the running instance. False when another one answers on the name.
  bool listen();
  // Hands the files (made absolute here) to the running instance; false when none answered
  // or it did not confirm.
  static bool sendToRunningInstance(const QStringList& files, const QString& name = serverName());

  // The paths of a message, or nothing when it is not acceptable.
  static std::optional<QStringList> parseMessage(const QByteArray& message);
  static QByteArray makeMessage(const QStringList& absolutePaths);

signals:
  // Files handed over by a later start (an empty list: a new document is wanted).
  void filesReceived(const QStringList& files);

private:
  void accept();
  void read(QLocalSocket* socket);

  QString mName;
  QLocalServer* mServer = nullptr;
};
