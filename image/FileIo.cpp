#include "image/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFile>

namespace {

QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The system's reason why a path cannot be followed, with plainer words where
// its own are cryptic.
QString PathFailure(const QByteArray& native, int err) {
  switch (err) {
    case ELOOP:
      return QStringLiteral("it is a loop of symbolic links (%1)").arg(SystemReason(err));
    case ENOTDIR:
      return QStringLiteral("a part of the path is not a folder (%1)").arg(SystemReason(err));
    case ENOENT: {
      struct stat link;
      if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return QStringLiteral("it is a symbolic link to a file that does not exist (%1)")
            .arg(SystemReason(err));
      return SystemReason(err);
    }
    default:
      return SystemReason(err);
  }
}

// Empty for a regular file, else what the path names instead.
QString NotRegular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return QStringLiteral("it is a folder, not a file");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file");
  if (S_ISFIFO(mode)) return QStringLiteral("it is a named pipe, not a file");
  if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file");
  return QStringLiteral("it is not a regular file");
}

QString SizeText(qint64 bytes) {
  if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
    return QStringLiteral("%1 MB").arg(bytes >> 20);
  return QStringLiteral("%1 bytes").arg(bytes);
}

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& out, QString* error) {
  out.clear();
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (path.isEmpty()) return fail(QStringLiteral("no file name was given"));
  const QByteArray native = QFile::encodeName(path);
  // Judge what the name stands for before opening it: opening a device can
  // have effects of its own, and opening a pipe waits for a writer.
  struct stat st;
  if (::stat(native.constData(), &st) != 0) return fail(PathFailure(native, errno));
  if (const QString why = NotRegular(st.st_mode); !why.isEmpty()) return fail(why);

  // O_NONBLOCK: should the name have become a pipe since, open returns at once.
  const TFd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return fail(PathFailure(native, errno));
  if (::fstat(fd.get(), &st) != 0) return fail(SystemReason(errno));
  if (const QString why = NotRegular(st.st_mode); !why.isEmpty()) return fail(why);

  // The size the file claims is only a hint: read at most one byte past the
  // limit, which is enough to know it is too large.
  const qint64 limit = std::max<qint64>(maxBytes, 0);
  QByteArray data;
  data.resize(qsizetype(std::min<qint64>(std::max<qint64>(st.st_size, 0), limit) + 1));
  qint64 filled = 0;
  for (;;) {
    if (filled == data.size()) {
      if (filled > limit) break;
      data.resize(qsizetype(std::min<qint64>(2 * filled, limit + 1)));
    }
    const ssize_t n = ::read(fd.get(), data.data() + filled, size_t(data.size() - filled));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(SystemReason(errno));
    }
    if (n == 0) break;
    filled += n;
  }
  if (filled > limit)
    return fail(QStringLiteral("it is larger than %1, the most that is read").arg(SizeText(limit)));
  data.resize(qsizetype(filled));
  out = std::move(data);
  return true;
}

bool CheckOutputPath(const QString& output, const QStringList& inputs, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(output, why);
    return false;
  };
  if (output.isEmpty()) return fail(QStringLiteral("no file name was given"));
  const QByteArray native = QFile::encodeName(output);
  struct stat st;
  if (::stat(native.constData(), &st) != 0) {
    const int err = errno;
    // A file still to be made (also through a link that names it) is fine;
    // a missing folder on the way is told when the file is written.
    if (err == ENOENT) return true;
    return fail(PathFailure(native, err));
  }
  // Writing replaces the file: never do that to a device, a pipe or a folder.
  if (const QString why = NotRegular(st.st_mode); !why.isEmpty()) return fail(why);
  for (const QString& input : inputs) {
    if (input.isEmpty()) continue;
    struct stat in;
    if (::stat(QFile::encodeName(input).constData(), &in) != 0) continue;
    if (in.st_dev == st.st_dev && in.st_ino == st.st_ino)
      return fail(
          QStringLiteral("it is the same file as the input %1, which writing would destroy").arg(input));
  }
  return true;
}
