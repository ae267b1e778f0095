// Reading only regular files, never blocking, never past a limit; refusing
// outputs that are not regular files or that are one of the inputs.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "image/FileIo.h"

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return f.fileName();
}

// Files of every kind the readers and writers meet, made fresh in one folder.
struct TOddFiles {
  QTemporaryDir dir;
  // Each member holds the full path of one kind of entry. The pipe, socket and links are made with
  // raw system calls or QFile::link, whose results are not checked here.
  QString regular, empty, folder, fifo, socket, loop, dangling, linkToRegular, linkToFifo, linkToDevice;
  // Stays -1 unless socket() succeeds; the destructor closes it only when it is not negative.
  int socketFd = -1;

  TOddFiles() {
    // Ten bytes, well under the limit of 100 that the read tests pass.
    regular = Write(dir, QStringLiteral("regular.bin"), QByteArray("0123456789"));
    empty = Write(dir, QStringLiteral("empty.bin"), QByteArray());
    folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkdir(folder);
    // A named pipe with no writer. A blocking open for reading would wait forever here, so the
    // refusal tests also show that ReadRegularFile never opens it that way.
    fifo = dir.filePath(QStringLiteral("fifo"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    socket = dir.filePath(QStringLiteral("socket"));
    // Binding a Unix socket leaves a socket entry at the path; nothing ever listens on it.
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socket);
    // sun_path must hold the encoded path plus the terminating zero left by the zeroed addr. A
    // temporary path too long to fit leaves no socket entry at all.
    if (native.size() < qsizetype(sizeof addr.sun_path)) {
      std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
      ::bind(socketFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    // loop-a points to loop-b and loop-b back to loop-a, so resolving either one fails with too
    // many levels of links.
    loop = dir.filePath(QStringLiteral("loop-a"));
    QFile::link(dir.filePath(QStringLiteral("loop-b")), loop);
    QFile::link(loop, dir.filePath(QStringLiteral("loop-b")));
    dangling = dir.filePath(QStringLiteral("dangling"));
    // Points at a name that is never created.
    QFile::link(dir.filePath(QStringLiteral("not-there")), dangling);
    linkToRegular = dir.filePath(QStringLiteral("link-to-regular"));
    QFile::link(regular, linkToRegular);
    linkToFifo = dir.filePath(QStringLiteral("link-to-fifo"));
    QFile::link(fifo, linkToFifo);
    linkToDevice = dir.filePath(QStringLiteral("link-to-null"));
    // A link to a character device outside the folder.
    QFile::link(QStringLiteral("/dev/null"), linkToDevice);
  }
  ~TOddFiles() {
    if (socketFd >= 0) ::close(socketFd);
  }
};

}  // namespace

// Links are followed when reading; a limit of 100 is well above the ten bytes.
TEST(ReadRegularFile, ReadsRegularFilesAndLinksToThem) {
  TOddFiles f;
  for (const QString& path : {f.regular, f.linkToRegular}) {
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ReadRegularFile(path, 100, bytes, &error)) << error.toStdString();
    EXPECT_EQ(bytes, QByteArray("0123456789"));
  }
  // The buffer starts non-empty to show that an empty file replaces old contents. The error
  // pointer may be left out.
  QByteArray bytes("stale");
  EXPECT_TRUE(ReadRegularFile(f.empty, 100, bytes));
  EXPECT_TRUE(bytes.isEmpty());
}

TEST(ReadRegularFile, RefusesWhatIsNoRegularFileWithoutBlockingAndSaysWhy) {
  TOddFiles f;
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {f.folder, "it is a folder, not a file"},
      {f.fifo, "it is a named pipe, not a file"},
      {f.linkToFifo, "it is a named pipe, not a file"},
      {QStringLiteral("/dev/zero"), "it is a device, not a file"},
      {f.linkToDevice, "it is a device, not a file"},
      {f.socket, "it is a socket, not a file"},
      {f.loop, "it is a loop of symbolic links (Too many levels of symbolic links)"},
      {f.dangling, "it is a symbolic link to a file that does not exist (No such file or directory)"},
      {f.dir.filePath(QStringLiteral("missing")), "No such file or directory"},
      {f.regular + QStringLiteral("/below"), "a part of the path is not a folder (Not a directory)"},
      {QString(), "no file name was given"},
  };
  // The buffer starts stale to show that every refusal clears it. A case that blocked would hang
  // the test rather than fail it.
  for (const auto& c : cases) {
    QByteArray bytes("stale");
    QString error;
    EXPECT_FALSE(ReadRegularFile(c.path, 1 << 20, bytes, &error)) << c.path.toStdString();
    EXPECT_EQ(error.toStdString(), c.reason) << c.path.toStdString();
    EXPECT_TRUE(bytes.isEmpty());
  }
}

TEST(ReadRegularFile, NoPermissionCarriesTheSystemsReason) {
  // Root ignores permission bits, so the open could never fail for it.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  QTemporaryDir dir;
  const QString path = Write(dir, QStringLiteral("secret"), "x");
  // Only the owner's write bit is left, so opening for reading fails and the system's text is
  // passed on unchanged.
  QFile::setPermissions(path, QFileDevice::WriteOwner);
  QByteArray bytes;
  QString error;
  EXPECT_FALSE(ReadRegularFile(path, 100, bytes, &error));
  EXPECT_EQ(error, QStringLiteral("Permission denied"));
}

TEST(ReadRegularFile, ReadsUpToTheLimitAndNoFurther) {
  QTemporaryDir dir;
  const QString path = Write(dir, QStringLiteral("ten"), QByteArray(10, 'a'));
  QByteArray bytes;
  // A limit equal to the size is accepted, so the limit is the largest size that is read.
  EXPECT_TRUE(ReadRegularFile(path, 10, bytes));
  EXPECT_EQ(bytes.size(), 10);
  QString error;
  // One byte over the limit fails and also empties the buffer left full by the read before.
  EXPECT_FALSE(ReadRegularFile(path, 9, bytes, &error));
  EXPECT_EQ(error, QStringLiteral("it is larger than 9 bytes, the most that is read"));
  EXPECT_TRUE(bytes.isEmpty());

  // A file that claims a terabyte (sparse) is refused after reading the limit.
  const QString sparse = dir.filePath(QStringLiteral("sparse"));
  QFile s(sparse);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  // The file claims 1 TiB without using disk space. The 4 GiB size is a fallback for file systems
  // that cannot hold 1 TiB. A limit of 1 << 20 is reported as 1 MB.
  ASSERT_TRUE(s.resize(qint64(1) << 40) || s.resize(qint64(1) << 32));
  s.close();
  EXPECT_FALSE(ReadRegularFile(sparse, 1 << 20, bytes, &error));
  EXPECT_EQ(error, QStringLiteral("it is larger than 1 MB, the most that is read"));
}

// Outputs that do not exist yet are allowed, even under missing folders or through a dangling
// link. The inputs include an empty name and a missing file, and neither causes a refusal.
TEST(CheckOutputPath, AllowsNewAndRegularFiles) {
  TOddFiles f;
  for (const QString& out : {f.dir.filePath(QStringLiteral("new.png")), f.regular, f.linkToRegular,
                             f.dangling, f.dir.filePath(QStringLiteral("no/such/folder/x.png"))}) {
    QString error;
    EXPECT_TRUE(
        CheckOutputPath(out, {f.empty, QString(), f.dir.filePath(QStringLiteral("gone.json"))}, &error))
        << out.toStdString() << ": " << error.toStdString();
  }
}

// Refusals use the same reason texts as ReadRegularFile, wrapped as "cannot write path: reason".
TEST(CheckOutputPath, RefusesDevicesPipesSocketsFoldersAndLoops) {
  TOddFiles f;
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {QStringLiteral("/dev/null"), "it is a device, not a file"},
      {f.linkToDevice, "it is a device, not a file"},
      {f.fifo, "it is a named pipe, not a file"},
      {f.linkToFifo, "it is a named pipe, not a file"},
      {f.socket, "it is a socket, not a file"},
      {f.folder, "it is a folder, not a file"},
      {f.loop, "it is a loop of symbolic links (Too many levels of symbolic links)"},
  };
  for (const auto& c : cases) {
    QString error;
    // With no inputs, only the kind of file decides.
    EXPECT_FALSE(CheckOutputPath(c.path, {}, &error)) << c.path.toStdString();
    EXPECT_EQ(error, QStringLiteral("cannot write %1: %2").arg(c.path, QLatin1String(c.reason)));
  }
}

// Every output here reaches regular.bin: as itself, as a symbolic link, as a second hard link or
// as a path through folder/.. So the check must compare the files themselves, not their spellings.
TEST(CheckOutputPath, RefusesAnyNameOfAnInput) {
  TOddFiles f;
  const QString hardLink = f.dir.filePath(QStringLiteral("hard-link"));
  // A hard link shares the file itself, and no resolving of the path would turn it into
  // regular.bin.
  ASSERT_EQ(::link(QFile::encodeName(f.regular).constData(), QFile::encodeName(hardLink).constData()), 0);
  const QString dotted = f.dir.path() + QStringLiteral("/folder/../regular.bin");
  for (const QString& out : {f.regular, f.linkToRegular, hardLink, dotted}) {
    QString error;
    EXPECT_FALSE(CheckOutputPath(out, {f.empty, f.regular}, &error)) << out.toStdString();
    // The message names the input as it was given, whatever spelling the output used.
    EXPECT_EQ(error,
              QStringLiteral("cannot write %1: it is the same file as the input %2, which writing would "
                             "destroy")
                  .arg(out, f.regular));
  }
  // The input named through a link is caught as well.
  QString error;
  // Here the input is given as the link and the output as the file it points to.
  EXPECT_FALSE(CheckOutputPath(f.regular, {f.linkToRegular}, &error));
}
