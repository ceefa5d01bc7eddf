/*
 * Keeps one editor per user. listen probes the socket name, removes a stale socket file and starts
 * a server. accept checks each peer's user, gathers its bytes under a size cap and a timeout, and
 * emits filesReceived once parseMessage accepts the message. sendToRunningInstance is the other
 * side: it connects, checks the peer the same way, writes makeMessage's bytes and waits for the
 * "OK" answer. makeMessage and parseMessage share one framing: the magic, then NUL-terminated
 * UTF-8 paths, then a closing NUL.
 */
#include "app/singleInstance.h"

#include "base/diag.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kMagic = QByteArrayLiteral("SIGILCRAFT-OPEN/1");
const QByteArray kAnswer = QByteArrayLiteral("OK");

// The peer of a connected local socket is the user running this program.
bool peerIsThisUser(const QLocalSocket& socket) {
  // SO_PEERCRED gives the user ID of the process at the other end of the connected socket. A
  // socket without a descriptor, or a failing call, counts as another user.
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  const int fd = int(socket.socketDescriptor());
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
    return false;
  return credentials.uid == getuid();
}

} // namespace

QString singleInstance::serverName() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  struct stat info {};
  // The runtime folder is used only when it is an absolute path to an existing directory owned by
  // this user and closed to group and others: mode 0700 passes, 0750 does not. Otherwise the name
  // falls back to the temporary folder and carries the numeric user ID, so user 1000 gets
  // "sigilcraft-1000.socket".
  if (!runtime.isEmpty() && runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0 &&
      S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0)
    return QString::fromLocal8Bit(runtime) + "/sigilcraft.socket";
  return QDir::tempPath() + QString("/sigilcraft-%1.socket").arg(getuid());
}

singleInstance::singleInstance(QString name, QObject* parent)
    : QObject(parent), mName(std::move(name)) {}

singleInstance::~singleInstance() = default;

bool singleInstance::listen() {
  {
    // A probe that connects within 500 ms means another instance already runs, so this one must
    // hand over instead of listening. The probe socket closes at the end of the block.
    QLocalSocket probe;
    probe.connectToServer(mName);
    if (probe.waitForConnected(500))
      return false;
  }
  // Nobody answers: a socket file left by a program that ended is removed.
  QLocalServer::removeServer(mName);
  mServer = new QLocalServer(this);
  // UserAccessOption limits the socket file to the current user. accept still checks the peer of
  // every connection.
  mServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!mServer->listen(mName)) {
    diag::log("singleInstance.listen unable to listen on " + mName.toStdString() + ": " +
              mServer->errorString().toStdString());
    return true; // run anyway, without handing over
  }
  connect(mServer, &QLocalServer::newConnection, this, &singleInstance::accept);
  return true;
}

void singleInstance::accept() {
  // Drains every pending connection, because one newConnection signal can stand for several. Each
  // socket deletes itself after it disconnects.
  while (QLocalSocket* socket = mServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(*socket)) {
      diag::log("singleInstance.accept a connection from another user was refused");
      socket->abort();
      continue;
    }
    // Each connection gets its own heap buffer, freed when its socket is destroyed, so a message
    // arriving in pieces builds up across readyRead calls.
    auto* buffer = new QByteArray;
    connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
    // A sender that has not finished within kTimeoutMs is cut off. The socket is the timer's
    // context, so the timer never fires on a socket that is gone.
    QTimer::singleShot(kTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      // Reads at most one byte past the cap, so an oversize message is caught without buffering
      // more. With 262140 bytes held it asks for 5 more, and reaching 262145 trips the check.
      buffer->append(socket->read(kMaxMessageBytes + 1 - buffer->size()));
      if (buffer->size() > kMaxMessageBytes) {
        diag::log("singleInstance.read a message over the size limit was dropped");
        socket->abort();
        return;
      }
      // Complete when it ends in the empty entry after the magic.
      if (buffer->size() < kMagic.size() + 2 || !buffer->endsWith(QByteArray(2, '\0')))
        return;
      // Only a fully framed message is parsed. One bad path makes parseMessage reject the whole
      // message, so nothing is emitted for a partly valid one.
      const auto files = parseMessage(*buffer);
      if (!files) {
        diag::log("singleInstance.read a malformed message was dropped");
        socket->abort();
        return;
      }
      // The answer is written and flushed before disconnecting, so the sender's wait for "OK" sees
      // it. The signal is emitted only after the socket is done with.
      socket->write(kAnswer);
      socket->flush();
      socket->disconnectFromServer();
      emit filesReceived(*files);
    });
  }
}

std::optional<QStringList> singleInstance::parseMessage(const QByteArray& message) {
  if (message.size() > kMaxMessageBytes || !message.endsWith(QByteArray(2, '\0')))
    return std::nullopt;
  // "SIGILCRAFT-OPEN/1\0/a\0\0" splits into the magic, "/a", "" and "". The last two parts must be
  // empty, and the paths are the parts from index 1 up to size minus 3.
  const QList<QByteArray> parts = message.split('\0');
  // magic, paths..., "" (end), "" (after the last NUL)
  if (parts.size() < 3 || parts.front() != kMagic || !parts.back().isEmpty() ||
      !parts[parts.size() - 2].isEmpty())
    return std::nullopt;
  QStringList files;
  // Stops two parts short of the end, skipping the terminator and the final empty part. The magic
  // followed by two NULs splits into three parts, runs no iteration and yields the empty list that
  // asks for a new document.
  for (qsizetype i = 1; i + 2 < parts.size(); ++i) {
    const QByteArray& raw = parts[i];
    const QString path = QString::fromUtf8(raw);
    // Each path must be non-empty (an empty entry before the end is rejected), be UTF-8 that
    // converts back to the same bytes, start with "/" and be at most 4096 bytes.
    if (raw.isEmpty() || path.toUtf8() != raw || !path.startsWith('/') || raw.size() > 4096)
      return std::nullopt;
    // files holds only paths that exist, so missing ones do not count toward the limit. Once 256
    // are held, any further path, existing or not, rejects the whole message.
    if (files.size() >= kMaxPaths)
      return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
      continue; // gone meanwhile: nothing to open, the rest still counts
    // cleanPath removes "." and ".." segments and doubled slashes, so "/a/./b//../c" becomes
    // "/a/c".
    files.push_back(QDir::cleanPath(path));
  }
  return files;
}

QByteArray singleInstance::makeMessage(const QStringList& absolutePaths) {
  // Paths are not checked here; parseMessage on the receiving side accepts only absolute ones,
  // which sendToRunningInstance supplies.
  QByteArray message = kMagic;
  message.append('\0');
  for (const QString& path : absolutePaths) {
    message.append(path.toUtf8());
    message.append('\0');
  }
  // The extra NUL marks the end. With no paths, the message is the magic followed by two NULs.
  message.append('\0');
  return message;
}

bool singleInstance::sendToRunningInstance(const QStringList& files, const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(500))
    return false;
  // Paths go only to a program of this user, never to whoever made a socket of that name.
  if (!peerIsThisUser(socket)) {
    diag::log("singleInstance.sendToRunningInstance the socket " + name.toStdString() +
              " belongs to another user; not handing over");
    return false;
  }
  // Relative paths are resolved against this process's working folder, because the running
  // instance has its own folder and accepts only absolute paths.
  QStringList absolute;
  for (const QString& file : files)
    absolute.push_back(QFileInfo(file).absoluteFilePath());
  socket.write(makeMessage(absolute));
  if (!socket.waitForBytesWritten(kTimeoutMs))
    return false;
  QByteArray answer;
  // Reads until at least as many bytes as the answer have arrived or a wait times out. Anything
  // that does not start with "OK" counts as not handed over.
  while (answer.size() < kAnswer.size() && socket.waitForReadyRead(kTimeoutMs))
    answer.append(socket.readAll());
  return answer.startsWith(kAnswer);
}
