#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "common/ini.h"
#include "common/log.h"
#include "common/state.h"
#include "printing/print_slots.h"
#include "platform/program_folder.h"
#include "platform/codepage.h"
#include "platform/user_settings.h"
#include "support/other_user.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kiosk {
namespace {

class Log : public test::KioskTest {
 protected:
  void MakeFiles(const QString& suffix, int count) {
    for (int d = 1; d <= count; ++d) {
      const QDate date = QDate(2024, 1, 1).addDays(d);
      WriteFileBytes(DailyLogName(date, suffix), "x");
    }
  }
  QStringList Files() const { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }
  // The records of the log of suffix in the per-user folder, without their stamps.
  static QStringList UserLogLines(const QString& suffix = QString()) {
    QFile f(QDir(UserConfigFolder()).filePath(DailyLogName(QDate(2024, 3, 5), suffix)));
    QStringList lines = FromAnsi(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    static const QRegularExpression stamp(QStringLiteral(R"(^\[240305-090507\.042\])"));
    for (QString& l : lines) l.remove(stamp);
    return lines;
  }
  // The per-user general log's line on a log of the program folder that
  // took no record.
  static QString Notice(const QString& log, int error) {
    return QStringLiteral("lib_misc→WriteLog 프로그램 폴더의 로그에 쓸 수 없어 이 폴더의 로그에 씀: ") + log +
           QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + u')';
  }
};

TEST_F(Log, RecordFormatAndDayFile) {
  WriteLog(QStringLiteral("abc"));
  EXPECT_EQ(FileBytes(QStringLiteral("240305.log")), QByteArray("[240305-090507.042]abc\r\n"));
  clock_.now = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999));
  WriteLog(QStringLiteral("두 줄\r\n둘째"), QStringLiteral("_WinHttp"));
  clock_.now = QDateTime(QDate(2024, 3, 6), QTime(0, 0, 0, 1));
  WriteLog(QStringLiteral("next day"), QStringLiteral("_WinHttp"));
  EXPECT_EQ(FileBytes(QStringLiteral("240305_WinHttp.log")),
            ToAnsi(QStringLiteral("[240305-235959.999]두 줄\r\n둘째\r\n")));
  EXPECT_EQ(FileBytes(QStringLiteral("240306_WinHttp.log")), QByteArray("[240306-000000.001]next day\r\n"));
}

// Where the program folder takes no record, it goes to the per-user folder,
// whose general log says once why; a control dump is lost.
TEST_F(Log, AnUnwritableFolderSendsTheRecordToThePerUserFolder) {
  SetProgramFolder(QStringLiteral("/nonexistent/kiosk"));
  WriteLog(QStringLiteral("kept"));
  WriteLog(QStringLiteral("kept too"));
  WriteControlInfo(QStringLiteral("lost"));
  EXPECT_FALSE(로그_파일_삭제(QStringLiteral("??????.log")));
  SetProgramFolder(Folder());
  const QStringList lines = UserLogLines();
  EXPECT_EQ(lines.mid(0, 3),
            (QStringList{Notice(QStringLiteral("/nonexistent/kiosk/240305.log"), ENOENT), QStringLiteral("kept"),
                         QStringLiteral("kept too")}));
  EXPECT_TRUE(lines.size() > 3 && lines[3].startsWith(QStringLiteral("e)lib_misc->로그_파일_삭제")))
      << "the pruning's error line is kept too";
  EXPECT_FALSE(QFile::exists(QDir(UserConfigFolder()).filePath(QStringLiteral("CtlInfo.txt"))));
  EXPECT_TRUE(boxes_.boxes.empty());
}

// Runs step on a thread of its own: false when it has not returned within
// ms (the thread is then left where it hangs; the test program ends it).
bool ReturnsWithin(int ms, std::function<void()> step) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> returned = done->get_future();
  std::thread([done, step = std::move(step)] {
    step();
    done->set_value();
  }).detach();
  return returned.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

// A FIFO in place of the day's log or of the configuration file never holds
// the kiosk: opening one to read waits for a writer, to write for a reader.
// It is no file to the kiosk, and it stays as it is.
TEST_F(Log, AFifoInPlaceOfALogOrTheConfigurationHoldsNothing) {
  struct Row {
    const char* what;
    QString file;
    mode_t mode;
    std::function<void()> use;
  };
  const Row rows[] = {
      // A log the kiosk may write but not read is written write-only.
      {"the day's log", DailyLogName(QDate(2024, 3, 5), QStringLiteral("_WinHttp")), 0200,
       [] {
         for (int i = 0; i < 200; ++i) WriteLog(QString(1000, u'x'), QStringLiteral("_WinHttp"));
       }},
      {"the configuration file", QStringLiteral("Dovrane.cfg"), 0600,
       [] {
         EXPECT_EQ(ReadSetting(QStringLiteral("a")), QString());
         WriteSetting(QStringLiteral("a"), QStringLiteral("1"));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const QByteArray fifo = QFile::encodeName(PathOf(r.file));
    ASSERT_EQ(::mkfifo(fifo.constData(), r.mode), 0);
    ASSERT_EQ(::chmod(fifo.constData(), r.mode), 0);
    EXPECT_TRUE(ReturnsWithin(30000, [&r] {
      const test::FileModesBind bind;  // as a user who is not root
      r.use();
    })) << "the kiosk waits on the FIFO";
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  }
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)lib_INI->WriteIni"))) << "the refused write is logged";
}

// A record that the disk has room for only in part is lost whole: the file
// never holds a cut record, so the next one starts on a line of its own.
TEST_F(Log, ARecordCutByAFullDiskLeavesNoPieceBehind) {
  test::TmpfsMount disk;
  const QString folder = PathOf(QStringLiteral("full"));
  if (const QString why = disk.Mount(folder, 64 * 1024); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  SetProgramFolder(folder);
  const QString file = QDir(folder).filePath(QStringLiteral("240305.log"));
  WriteLog(QStringLiteral("first"));
  WriteControlInfo(QStringLiteral("a"));
  ASSERT_TRUE(disk.Fill());
  // Longer than what is left of the file's last block: only a part of it fits.
  WriteLog(QStringLiteral("응답") + QString(6000, u'x'));
  WriteLog(QStringLiteral("fits"));
  WriteControlInfo(QString(6000, u'y'));
  disk.Unfill();
  WriteLog(QStringLiteral("after"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  const QStringList lines = FromAnsi(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  static const QRegularExpression record(QStringLiteral(R"(^\[240305-090507\.042\](first|fits|after)$)"));
  for (const QString& line : lines) EXPECT_TRUE(record.match(line).hasMatch()) << line.left(60).toStdString();
  EXPECT_EQ(lines.size(), 3);
  QFile dump(QDir(folder).filePath(QStringLiteral("CtlInfo.txt")));
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  EXPECT_EQ(dump.readAll(), QByteArray("a\r\n")) << "a control dump that did not fit leaves no piece either";
  SetProgramFolder(Folder());
  EXPECT_EQ(UserLogLines(), (QStringList{Notice(file, ENOSPC), QStringLiteral("응답") + QString(6000, u'x')}))
      << "the record that did not fit is kept whole in the per-user folder";
}

// A record cut by a crash (kill -9 in the middle of a long one) costs only
// itself: the next record, of whichever writer, starts on a line of its own.
TEST_F(Log, ARecordAfterACutOneStartsOnALineOfItsOwn) {
  const QByteArray cut = ToAnsi(QStringLiteral("[240305-090506.999]Read_메뉴() ... ResponseStr:\r\n<menubrr>응답"));
  const struct {
    const char* what;
    QByteArray before, gap;
  } tails[] = {
      {"cut mid-record", cut, "\r\n"},
      {"cut between CR and LF", cut + "\r", "\n"},
      {"a whole record", cut + "\r\n", ""},
      {"empty", "", ""},
  };
  const struct {
    const char* what;
    QString file;
    std::function<void()> write;
    QByteArray record;
  } writers[] = {
      {"WriteLog", QStringLiteral("240305.log"), [] { WriteLog(QStringLiteral("next")); }, "[240305-090507.042]next\r\n"},
      {"the print log", QStringLiteral("240305_PRN.log"), [] { QueuePrintText(0, QStringLiteral("next")); },
       "[240305-090507.042]========== P ==========\r\nnext\r\n"},
      {"WriteControlInfo", QStringLiteral("CtlInfo.txt"), [] { WriteControlInfo(QStringLiteral("next")); }, "next\r\n"},
  };
  G.m_PrintSlotName[0] = QStringLiteral("P");
  for (const auto& w : writers) {
    for (const auto& t : tails) {
      SCOPED_TRACE(std::string(w.what) + ", " + t.what);
      WriteFileBytes(w.file, t.before);
      w.write();
      EXPECT_EQ(FileBytes(w.file).toStdString(), (t.before + t.gap + w.record).toStdString());
    }
  }
}

// Cut records of a few megabytes (whole catalogue replies) and a plain start
// after them: each new record still begins a line.
TEST_F(Log, ALongCutRecordDoesNotSwallowTheNextOne) {
  WriteFileBytes(QStringLiteral("240305.log"), "[240305-090506.999]" + QByteArray(3 << 20, 'x'));
  WriteLog(QStringLiteral("a"));
  WriteLog(QStringLiteral("b"));
  const QByteArray bytes = FileBytes(QStringLiteral("240305.log"));
  EXPECT_TRUE(bytes.endsWith("x\r\n[240305-090507.042]a\r\n[240305-090507.042]b\r\n"));
}

// The day's log in each state, written by users of each kind (the tests run
// as root; a row of another user runs on a thread of that user): a log the
// kiosk makes it can open again whatever the umask, and it knows it made it
// (only then is its mode set); one it may write but not read takes the
// records unseen; one it may not write (another user's kiosk made it that
// day) is left as it was, and the records go to the log of the same name
// in the writer's per-user folder, whose general log says once why.
TEST_F(Log, EveryUsersRecordsAreKeptWhoeverMadeTheDaysLog) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to write as other users and give files away";
  const int64_t root = -1, other = 65534, third = 65533;
  struct Row {
    const char* what;
    QString suffix;
    int64_t owner;  // of the log there before (-1: none)
    mode_t mode;    // its mode
    int64_t writer;
    int umask;     // -1: ours
    bool inPlace;  // else in the per-user folder
    int modeAfter;
  };
  const Row rows[] = {
      {"made by its writer under umask 0777, written again", QString(), -1, 0, other, 0777, true, 0600},
      {"another user's of mode 0444, written by root", QStringLiteral("_WinHttp"), third, 0444, root, -1, true, 0444},
      {"another user's that its writer may write but not read (0622)", QStringLiteral("_WinHttp"), third, 0622, other,
       -1, true, 0622},
      {"another user's of mode 0644: a transport log", QStringLiteral("_WinHttp_1"), third, 0644, other, -1, false,
       0644},
      {"another user's of mode 0644: the print log", QStringLiteral("_PRN"), third, 0644, other, -1, false, 0644},
      {"another user's of mode 0644: the general log", QString(), third, 0644, other, -1, false, 0644},
  };
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0711), 0);
  const QByteArray theirs = "[240305-090506.999]theirs\r\n";
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const QString program = PathOf(QStringLiteral("program%1").arg(++n));
    const QString home = PathOf(QStringLiteral("home%1").arg(n));
    for (const QString& f : {program, home}) ASSERT_TRUE(QDir().mkpath(f));
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    if (r.writer >= 0) {
      ASSERT_EQ(::chown(QFile::encodeName(home).constData(), r.writer, r.writer), 0);
    }
    SetProgramFolder(program);
    SetUserConfigFolder(QDir(home).filePath(QStringLiteral("fsPelvo")));
    const QString log = QDir(program).filePath(DailyLogName(QDate(2024, 3, 5), r.suffix));
    const QByteArray native = QFile::encodeName(log);
    if (r.owner >= 0) {
      const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, theirs.constData(), size_t(theirs.size())), theirs.size());
      ASSERT_EQ(::fchmod(fd, r.mode), 0);
      ASSERT_EQ(::fchown(fd, r.owner, r.owner), 0);
      ::close(fd);
    }
    const mode_t kept = r.umask >= 0 ? ::umask(mode_t(r.umask)) : 0;
    const auto write = [&] {
      WriteLog(QStringLiteral("one"), r.suffix);
      WriteLog(QStringLiteral("two"), r.suffix);
    };
    if (r.writer >= 0) {
      EXPECT_TRUE(test::RunAsUser(uid_t(r.writer), write));
    } else {
      write();
    }
    if (r.umask >= 0) ::umask(kept);

    const QByteArray records = "[240305-090507.042]one\r\n[240305-090507.042]two\r\n";
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = r.owner >= 0 ? theirs : QByteArray();
    EXPECT_EQ(f.readAll(), r.inPlace ? before + records : before);
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(int(st.st_mode & 07777), r.modeAfter);
    EXPECT_EQ(int64_t(st.st_uid), r.owner >= 0 ? r.owner : r.writer);
    const QStringList general = UserLogLines();
    if (r.inPlace) {
      EXPECT_TRUE(general.isEmpty()) << general.join(u'\n').toStdString();
      EXPECT_TRUE(UserLogLines(r.suffix).isEmpty());
    } else {
      const QStringList texts = {QStringLiteral("one"), QStringLiteral("two")};
      const QString notice = Notice(log, EACCES);
      EXPECT_EQ(general, r.suffix.isEmpty() ? QStringList{notice} + texts : QStringList{notice});
      if (!r.suffix.isEmpty()) {
        EXPECT_EQ(UserLogLines(r.suffix), texts);
      }
    }
  }
  SetProgramFolder(Folder());
}

TEST_F(Log, NoFreeFileHandleShowsTheMessage) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer runtimes need file handles of their own";
#endif
  WriteLog(QStringLiteral("warm"));  // loads the code page converters first
  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  rlimit tight = old;
  tight.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  WriteLog(QStringLiteral("x"));
  setrlimit(RLIMIT_NOFILE, &old);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].critical);
  EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("파일을 열기 위한 번호를 취득할 수 없습니다."));
}

TEST_F(Log, PruningKeepsThe21NewestOfItsOwnPattern) {
  const std::pair<int, int> rows[] = {{25, 21}, {22, 21}, {21, 21}, {3, 3}};
  for (auto [made, kept] : rows) {
    for (const QString& f : Files()) QFile::remove(PathOf(f));
    MakeFiles(QString(), made);
    MakeFiles(QStringLiteral("_WinHttp"), 2);
    MakeFiles(QStringLiteral("_PRN"), 30);
    EXPECT_TRUE(로그_파일_삭제(QStringLiteral("??????.log")));
    QStringList general = Files().filter(QRegularExpression(QStringLiteral("^\\d{6}\\.log$")));
    EXPECT_EQ(general.size(), kept) << made;
    EXPECT_EQ(general.first(), DailyLogName(QDate(2024, 1, 1).addDays(made - kept + 1), QString())) << made;
    EXPECT_EQ(Files().filter(QStringLiteral("_WinHttp")).size(), 2);
    EXPECT_EQ(Files().filter(QStringLiteral("_PRN")).size(), 30);
  }
}

// A kiosk whose clock once ran ahead left logs named for days after today.
// Those are kept and not counted: each kind keeps its 21 newest logs up to
// today, today's among them, whatever lies after today. Print logs are
// never pruned.
TEST_F(Log, PruningKeepsTodayAndThe21NewestUpToItWhateverLiesAfterToday) {
  const QDate today = clock_.now.date();
  struct Row {
    const char* what;
    int before;      // day files before today, one a day back from yesterday
    bool withToday;  // today's file
    int after;       // day files after today, one a day on from tomorrow
    int deleted;     // the oldest of those before today that go
  };
  const Row rows[] = {
      {"today and 22 days before", 22, true, 0, 2},
      {"today and 3 days before, 21 days after", 3, true, 21, 0},
      {"today and 25 days before, 25 days after", 25, true, 25, 5},
      {"22 days before, none today, 30 days after", 22, false, 30, 1},
      {"only 25 days after", 0, false, 25, 0},
  };
  const auto name = [&](int day, const QString& kind) { return DailyLogName(today.addDays(day), kind); };
  for (const QString kind : {QString(), QStringLiteral("_XmlHttp"), QStringLiteral("_WinHttp"),
                             QStringLiteral("_WinHttp_1"), QStringLiteral("_WinHttp_2"), QStringLiteral("_WinHttp_3"),
                             QStringLiteral("_WinHttp_4")}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(kind.toStdString() + ": " + r.what);
      for (const QString& f : Files()) QFile::remove(PathOf(f));
      QStringList kept, prints;
      for (int day = -r.before; day <= r.after; ++day) {
        if (day == 0 && !r.withToday) continue;
        WriteFileBytes(name(day, kind), "x");
        WriteFileBytes(name(day, QStringLiteral("_PRN")), "x");
        if (day >= -r.before + r.deleted) kept << name(day, kind);
        prints << name(day, QStringLiteral("_PRN"));
      }
      EXPECT_TRUE(로그_파일_삭제(QStringLiteral("??????") + kind + QStringLiteral(".log")));
      kept.sort();
      prints.sort();
      const QRegularExpression ofKind(QStringLiteral("^\\d{6}") + kind + QStringLiteral("\\.log$"));
      EXPECT_EQ(Files().filter(ofKind).join(u' ').toStdString(), kept.join(u' ').toStdString());
      EXPECT_EQ(Files().filter(QStringLiteral("_PRN")).join(u' ').toStdString(), prints.join(u' ').toStdString());
    }
  }
}

TEST_F(Log, PruningDeletesReadOnlyFilesAndReportsWhatCannotGo) {
  MakeFiles(QStringLiteral("_WinHttp_1"), 23);
  const QString oldest = PathOf(DailyLogName(QDate(2024, 1, 2), QStringLiteral("_WinHttp_1")));
  chmod(QFile::encodeName(oldest).constData(), 0444);
  EXPECT_TRUE(로그_파일_삭제(QStringLiteral("??????_WinHttp_1.log")));
  EXPECT_FALSE(QFile::exists(oldest));
  EXPECT_EQ(Files().size(), 21);
}

TEST_F(Log, QuickSortOrdersByCharacterCode) {
  QStringList items{QStringLiteral("240305.log"), QStringLiteral("231231.log"), QStringLiteral("b"), QStringLiteral("a"),
                    QStringLiteral("240101.log"), QStringLiteral("가"), QStringLiteral("B")};
  QStringList expected = items;
  std::sort(expected.begin(), expected.end());
  QuickSort(items, -2, -2);
  EXPECT_EQ(items, expected);
  QStringList many;
  for (int i = 0; i < 1000; ++i) many << QString::number((i * 7919) % 1000);
  QStringList sorted = many;
  std::sort(sorted.begin(), sorted.end());
  QuickSort(many, -2, -2);
  EXPECT_EQ(many, sorted);
}

TEST_F(Log, ControlInfoAppendsPlainLines) {
  WriteControlInfo(QStringLiteral("lbl 1 2"));
  WriteControlInfo(QStringLiteral("둘"));
  EXPECT_EQ(FileBytes(QStringLiteral("CtlInfo.txt")), QByteArray("lbl 1 2\r\n") + ToAnsi(QStringLiteral("둘\r\n")));
  WriteControlInfo(QStringLiteral("x"), PathOf(QStringLiteral("CtlInfo_240305-090507.txt")));
  EXPECT_EQ(FileBytes(QStringLiteral("CtlInfo_240305-090507.txt")), QByteArray("x\r\n"));
}

}  // namespace
}  // namespace kiosk
