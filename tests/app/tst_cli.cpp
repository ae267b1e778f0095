// The headless command as a user runs it: a separate process, its exit code,
// its messages and the files it leaves behind.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts the built program (ZINTARA_EXE) as a child process and checks its exit code,
// its two output streams and the files it writes. dir is one temporary folder shared by every test
// in the run, so each test picks its own file names, and never.png must never appear there.
class TestCli : public QObject {
  Q_OBJECT

  struct Run {
    // The rows below expect 0 for success, 1 for a refused design or a failed render or save, and
    // 2 for a bad command line; zintara sets -1 when the run times out.
    int code;
    QString out, err;
  };

  // Runs the program with args and waits up to 60 s; a run that has not finished yields code -1
  // and "timed out" as its error text, so a hang fails the comparing test instead of blocking it.
  // Both streams are decoded as UTF-8.
  Run zintara(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZINTARA_EXE), args);
    if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("timed out")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  // Writes bytes to name inside dir and returns the full path; a failed open or write is not
  // reported here, so only a later step that reads the file would notice.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }

  QTemporaryDir dir;

 private slots:
  void defaultsPrintTheDesignThatRenderReads() {
    // The printed defaults are fed straight back to render, so the two commands must agree on the
    // design format.
    const Run r = zintara({QStringLiteral("design"), QStringLiteral("--defaults")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("\"Quobrell\"")));
    const QString design = write(QStringLiteral("defaults.json"), r.out.toUtf8());
    const QString out = dir.filePath(QStringLiteral("d.png"));
    QCOMPARE(zintara({QStringLiteral("render"), design, QStringLiteral("-o"), out}).code, 0);
    // 450 x 200 is also what a render gives with no design and no --size, as
    // textThatLooksLikeAnOptionIsKept expects.
    QCOMPARE(QImage(out).size(), QSize(450, 200));
  }

  void renderWritesEveryFormatAtTheRequestedSize_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << QStringLiteral("a.png");
    QTest::newRow("bmp") << QStringLiteral("a.bmp");
    QTest::newRow("jpg") << QStringLiteral("a.jpg");
    // An upper-case extension must still choose the JPEG writer.
    QTest::newRow("jpeg") << QStringLiteral("a.JPEG");
  }
  void renderWritesEveryFormatAtTheRequestedSize() {
    QFETCH(QString, name);
    const QString out = dir.filePath(name);
    const Run r =
        zintara({QStringLiteral("render"), QStringLiteral("-o"), out, QStringLiteral("--size"),
                 QStringLiteral("300x120"), QStringLiteral("--text"), QStringLiteral("Hi\\nthere")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // --size 300x120 must set the written picture exactly, whatever the format.
    QCOMPARE(QImage(out).size(), QSize(300, 120));
  }

  void badInputWritesNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    // 31 is one past the softness range 0 to 30.
    const QString bad = write(QStringLiteral("bad.json"), R"({"shadow": {"softness": 31}})");
    const QString unknown = write(QStringLiteral("unknown.json"), R"({"shade": 1})");
    const QString noTex = write(QStringLiteral("notex.json"),
                                R"({"letters": {"kind": "ownTexture", "texture": "no-such.gif"}})");
    const QString badIndex =
        write(QStringLiteral("badindex.json"), R"({"letters": {"kind": "texture", "texture": 999}})");
    // The envelope's lines reach x = 100000 on a picture 10 wide.
    const QString stretched =
        write(QStringLiteral("stretched.json"),
              R"({"picture":{"width":10,"height":10},"envelope":{"top":[[0,0],[100000,0]],)"
              R"("bottom":[[0,10],[100000,10]]}})");
    // Every row that writes an output names this path, and badInputWritesNothing checks afterwards
    // that it does not exist.
    const QString out = dir.filePath(QStringLiteral("never.png"));
    QTest::newRow("range") << QStringList{QStringLiteral("render"), bad, QStringLiteral("-o"), out}
                           << QStringLiteral("shadow.softness must be a whole number from 0 to 30 (got 31)")
                           << 1;
    QTest::newRow("unknown key") << QStringList{QStringLiteral("render"), unknown, QStringLiteral("-o"), out}
                                 << QStringLiteral("unknown key \"shade\"") << 1;
    QTest::newRow("texture") << QStringList{QStringLiteral("render"), noTex, QStringLiteral("-o"), out}
                             << QStringLiteral("Could not open picture.") << 1;
    QTest::newRow("gallery index") << QStringList{QStringLiteral("render"), badIndex, QStringLiteral("-o"),
                                                  out}
                                   << QStringLiteral("letters.texture: gallery index 999 is out of range")
                                   << 1;
    QTest::newRow("missing design") << QStringList{QStringLiteral("render"),
                                                   dir.filePath(QStringLiteral("none.json")),
                                                   QStringLiteral("-o"), out}
                                    << QStringLiteral("cannot read the design file") << 1;
    QTest::newRow("format") << QStringList{QStringLiteral("render"), QStringLiteral("-o"),
                                           dir.filePath(QStringLiteral("x.xyz"))}
                            << QStringLiteral("unknown picture format") << 1;
    QTest::newRow("unwritable") << QStringList{QStringLiteral("render"), QStringLiteral("-o"),
                                               dir.filePath(QStringLiteral("no/such/folder/x.png"))}
                                << QStringLiteral("cannot write") << 1;
    // 5x5 is below the smallest side of 10; that is a command-line error, so the code is 2, not 1.
    QTest::newRow("size") << QStringList{QStringLiteral("render"), QStringLiteral("-o"), out,
                                         QStringLiteral("--size"), QStringLiteral("5x5")}
                          << QStringLiteral("--size must be WxH with each side from 10 to 9999") << 2;
    // --size scales the envelope past the limit: refused where it is rasterised.
    QTest::newRow("envelope stretched") << QStringList{QStringLiteral("render"), stretched,
                                                       QStringLiteral("-o"),     out,
                                                       QStringLiteral("--size"), QStringLiteral("9999x10")}
                                        << QStringLiteral("The envelope is too long to draw") << 1;
    QTest::newRow("no output") << QStringList{QStringLiteral("render")} << QStringLiteral("render needs -o")
                               << 2;
    QTest::newRow("option") << QStringList{QStringLiteral("render"), QStringLiteral("--fast"),
                                           QStringLiteral("-o"), out}
                            << QStringLiteral("Unknown option 'fast'") << 2;
    // A repeated -o is refused rather than the last one winning.
    QTest::newRow("output twice") << QStringList{QStringLiteral("render"), QStringLiteral("-o"), out,
                                                 QStringLiteral("-o"),
                                                 dir.filePath(QStringLiteral("two.png"))}
                                  << QStringLiteral("--output is given more than once") << 2;
    // Qt's own options mean nothing here: no display is looked for.
    QTest::newRow("qt option") << QStringList{QStringLiteral("render"), QStringLiteral("-platform"),
                                              QStringLiteral("xcb"), QStringLiteral("-o"), out}
                               << QStringLiteral("Unknown option 'platform'") << 2;
    // 10 is one past the compression range 0 to 9.
    QTest::newRow("compression") << QStringList{QStringLiteral("render"), QStringLiteral("-o"), out,
                                                QStringLiteral("--compression"), QStringLiteral("10")}
                                 << QStringLiteral("--compression must be a whole number from 0 to 9") << 2;
    // JPEG has no alpha channel, so --transparent with a .jpg output is refused with code 1.
    QTest::newRow("transparent jpeg")
        << QStringList{QStringLiteral("render"), QStringLiteral("--transparent"), QStringLiteral("-o"),
                       dir.filePath(QStringLiteral("never.jpg"))}
        << QStringLiteral("has no transparency") << 1;
  }
  void badInputWritesNothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(int, code);
    const Run r = zintara(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Only never.png is checked for absence; rows whose output is elsewhere rely on the code and
    // message alone.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.png"))));
  }

  // Every command answers --help and --version, and nothing starts the window.
  void helpAndVersionEverywhere_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QStringLiteral("zintara render --help");
    QTest::newRow("version") << QStringList{QStringLiteral("--version")}
                             << QStringLiteral("Quobrell Zintara 2.0");
    QTest::newRow("render help") << QStringList{QStringLiteral("render"), QStringLiteral("--help")}
                                 << QStringLiteral("--transparent");
    QTest::newRow("render version") << QStringList{QStringLiteral("render"), QStringLiteral("--version")}
                                    << QStringLiteral("2.0");
    QTest::newRow("design help") << QStringList{QStringLiteral("design"), QStringLiteral("-h")}
                                 << QStringLiteral("--defaults");
  }
  void helpAndVersionEverywhere() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const Run r = zintara(args);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(expected), qPrintable(r.out));
  }

  void windowWithoutADisplaySaysSoInOneLine() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three are removed, so no X11 or Wayland display and no forced platform plugin can be
    // found.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    // No arguments starts the window, the path under test here.
    p.start(QStringLiteral(ZINTARA_EXE), {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("xvfb-run")), qPrintable(err));
    // Trimmed first, so a single trailing newline still counts as one line.
    QCOMPARE(err.trimmed().count(QLatin1Char('\n')), 0);
  }

  void usageListsTheFormatsWritten() {
    const Run r = zintara({QStringLiteral("render"), QStringLiteral("--help")});
    for (const char* format : {"png", "jpg", "bmp"}) QVERIFY(r.out.contains(QLatin1String(format)));
  }

  // A text that looks like one of Qt's options is still the text.
  void textThatLooksLikeAnOptionIsKept() {
    const QString design = dir.filePath(QStringLiteral("t.json"));
    const QString out = dir.filePath(QStringLiteral("t.png"));
    // -reverse is an option Qt's own parser takes; here it must reach the program as the --text
    // value.
    const Run r = zintara({QStringLiteral("render"), QStringLiteral("--text"), QStringLiteral("-reverse"),
                           QStringLiteral("-o"), out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QImage(out).size() == QSize(450, 200));
  }

  void transparentLetteringAndCompression() {
    const QString clear = dir.filePath(QStringLiteral("clear.png"));
    const Run r =
        zintara({QStringLiteral("render"), QStringLiteral("--transparent"), QStringLiteral("-o"), clear});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QImage lettering(clear);
    QVERIFY(lettering.hasAlphaChannel());
    // The top-left pixel must be fully transparent.
    QCOMPARE(qAlpha(lettering.pixel(0, 0)), 0);
    const QString fast = dir.filePath(QStringLiteral("fast.png")),
                  small = dir.filePath(QStringLiteral("small.png"));
    QCOMPARE(zintara({QStringLiteral("render"), QStringLiteral("-o"), fast, QStringLiteral("--compression"),
                      QStringLiteral("0")})
                 .code,
             0);
    QCOMPARE(zintara({QStringLiteral("render"), QStringLiteral("-o"), small, QStringLiteral("--compression"),
                      QStringLiteral("9")})
                 .code,
             0);
    // Level 0 must give a bigger file than level 9 while both decode to identical pixels, so
    // compression changes only the size.
    QVERIFY(QFileInfo(fast).size() > QFileInfo(small).size());
    QCOMPARE(QImage(fast), QImage(small));
  }

  // A PDF page laid out as the print dialog would, from the command line.
  void pdfPageWithThePrintLayout() {
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // An A5 landscape page, the picture fitted to half the page each way and not centred.
    Run r = zintara({QStringLiteral("render"), QStringLiteral("-o"), pdf, QStringLiteral("--page"),
                     QStringLiteral("A5"), QStringLiteral("--landscape"), QStringLiteral("--fit"),
                     QStringLiteral("50%x50%"), QStringLiteral("--no-centre")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Only the file's leading "%PDF-" is checked, not the layout of the page.
    QVERIFY(f.read(5) == "%PDF-");
    // --landscape with a PNG output is a command-line error, code 2.
    r = zintara({QStringLiteral("render"), QStringLiteral("-o"), dir.filePath(QStringLiteral("x.png")),
                 QStringLiteral("--landscape")});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("are for a .pdf output")));
    // A --fit value that is not a size is refused with code 2 as well.
    r = zintara({QStringLiteral("render"), QStringLiteral("-o"), pdf, QStringLiteral("--fit"),
                 QStringLiteral("wide")});
    QCOMPARE(r.code, 2);
  }

  // The output is never a device, a pipe, or the design being read.
  void unsafeOutputsAreRefused() {
    const QString design = write(QStringLiteral("design.png"), R"({"shadow": {"enabled": true}})");
    // Output and design are the same file: refused with code 1, the file named in the message, and
    // its bytes left as they were.
    Run r = zintara({QStringLiteral("render"), design, QStringLiteral("-o"), design});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("design.png")), qPrintable(r.err));
    QFile f(design);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray(R"({"shadow": {"enabled": true}})"));
    const QString link = dir.filePath(QStringLiteral("null.png"));
    // A symbolic link to a device as output is refused, and the link stays a link rather than
    // being replaced by a picture.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
    r = zintara({QStringLiteral("render"), QStringLiteral("-o"), link});
    QCOMPARE(r.code, 1);
    QVERIFY(QFileInfo(link).isSymLink());
  }

  void failedRenderLeavesAnExistingFileUntouched() {
    const QString out = write(QStringLiteral("keep.png"), "old bytes");
    const QString bad = write(QStringLiteral("bad2.json"), R"({"frame": {"style": 9}})");
    QCOMPARE(zintara({QStringLiteral("render"), bad, QStringLiteral("-o"), out}).code, 1);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old bytes survive, so a failed render neither truncates nor replaces an existing output.
    QCOMPARE(f.readAll(), QByteArray("old bytes"));
  }

  // A texture that is a named pipe without a writer, or a device, is refused
  // at once instead of waiting or reading without end.
  void texturesThatAreNoFilesAreRefusedAtOnce_data() {
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QString>("reason");
    const QString fifo = dir.filePath(QStringLiteral("pipe.gif"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QTest::newRow("pipe") << fifo << QStringLiteral("it is a named pipe, not a file");
    QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("it is a device, not a file");
  }
  void texturesThatAreNoFilesAreRefusedAtOnce() {
    QFETCH(QString, texture);
    QFETCH(QString, reason);
    // The texture path goes into the JSON as it stands; the paths used here hold no character that
    // JSON needs escaped.
    const QString design = write(
        QStringLiteral("pipe.json"),
        QStringLiteral(R"({"letters": {"kind": "ownTexture", "texture": "%1"}})").arg(texture).toUtf8());
    const QString out = dir.filePath(QStringLiteral("never.png"));
    const Run r = zintara({QStringLiteral("render"), design, QStringLiteral("-o"), out});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));
  }

  // Under a file-size limit (as "ulimit -f" sets it, SIGXFSZ ignored) the
  // save fails: the command must say so and leave the old picture whole.
  void aSaveCutShortFailsAndKeepsTheOldFile() {
    const QString out = write(QStringLiteral("keep-limit.png"), "old bytes");
    QProcess p;
    // Runs in the child before the program starts, so the limit and the ignored signal apply only
    // to the program under test.
    p.setChildProcessModifier([] {
      // 3000 bytes is the largest file the child may write.
      const rlimit limit{3000, 3000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);
    });
    p.start(QStringLiteral(ZINTARA_EXE), {QStringLiteral("render"), QStringLiteral("-o"), out});
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    // "File too large" is the system's message for that write error.
    QVERIFY2(err.contains(QStringLiteral("File too large")), qPrintable(err));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old file stays whole, so a save that is cut short never overwrites the existing picture.
    QCOMPARE(f.readAll(), QByteArray("old bytes"));
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
