/*
 * Exercises ReadIni and WriteIni on the configuration file in code page 949. Reads must create
 * nothing and must tolerate blanks, comments, quotes, foreign lines, duplicate keys, undecodable
 * bytes and very large files. Writes must change only their own key's line and keep values to one
 * line of at most 254 bytes. They replace the file through one rename that keeps its mode. A write
 * refused by file mode, by another user's ownership or by a full disk must leave the file's bytes
 * unchanged and log the failure.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "common/ini.h"
#include "platform/codepage.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

namespace kiosk {
namespace {

class Ini : public test::KioskTest {
 protected:
  // Each helper goes through the fixture's ConfigFile() and the Set section, so the tests below
  // name only keys.
  QString Cfg() const { return ConfigFile(); }
  QString Read(const QString& key) const { return ReadIni(QStringLiteral("Set"), key, Cfg()); }
  void Write(const QString& key, const QString& value) const { WriteIni(QStringLiteral("Set"), key, value, Cfg()); }
};

TEST_F(Ini, MissingFileSectionOrKeyReadEmptyAndNothingIsCreated) {
  EXPECT_EQ(Read(QStringLiteral("prn0_name")), QString());
  EXPECT_FALSE(QFile::exists(Cfg()));
  // The key exists only in Other, and empty= has no value, so both read as empty.
  WriteFileBytes(QStringLiteral("Dovrane.cfg"), "[Other]\r\nprn0_name=x\r\n[Set]\r\nempty=\r\n");
  EXPECT_EQ(Read(QStringLiteral("prn0_name")), QString());
  EXPECT_EQ(Read(QStringLiteral("empty")), QString());
}

TEST_F(Ini, HangulKeysAndValuesRoundTripInCodePage949) {
  Write(QStringLiteral("꼬리말"), QStringLiteral("감사합니다!!줄바꿈!!또 오세요"));
  Write(QStringLiteral("prn1_name"), QStringLiteral("주방 프린터"));
  EXPECT_EQ(Read(QStringLiteral("꼬리말")), QStringLiteral("감사합니다!!줄바꿈!!또 오세요"));
  EXPECT_EQ(Read(QStringLiteral("PRN1_NAME")), QStringLiteral("주방 프린터"));  // keys compare case-insensitively
  // The file is made with its section header, and each key=value line is encoded with ToAnsi and
  // ended by CR LF, in the order written.
  EXPECT_EQ(FileBytes(QStringLiteral("Dovrane.cfg")),
            QByteArray("[Set]\r\n") + ToAnsi(QStringLiteral("꼬리말=감사합니다!!줄바꿈!!또 오세요")) + "\r\n" +
                ToAnsi(QStringLiteral("prn1_name=주방 프린터")) + "\r\n");
}

TEST_F(Ini, ReadsWhatTheProfileFunctionsWrote) {
  // Blanks around names and values, other sections, comments, foreign lines,
  // quotes, a duplicate key (the first counts) and a last line without line end.
  WriteFileBytes(QStringLiteral("Dovrane.cfg"),
                 "; comment\r\n[Other]\r\nScreenSize=7\r\n  [ set ]  \r\n  ScreenSize =  1 \r\njunk line\r\n"
                 "LeftC=\"12\"\r\nscreensize=0\r\nTopC=3");
  // [ set ] counts as Set despite its blanks and case, and Other's ScreenSize=7 is ignored. Of
  // ScreenSize=1 and screensize=0, the first wins.
  EXPECT_EQ(Read(QStringLiteral("ScreenSize")), QStringLiteral("1"));
  EXPECT_EQ(Read(QStringLiteral("LeftC")), QStringLiteral("12"));
  EXPECT_EQ(Read(QStringLiteral("TopC")), QStringLiteral("3"));
}

TEST_F(Ini, WriteKeepsEveryOtherLineByteForByte) {
  const QByteArray before = "; kept\r\n[Set]\r\nprn0_name=A\r\n\xff\xfe odd bytes\r\nLeftC=5\r\n\r\n[Companion]\r\nx=1\r\n";
  WriteFileBytes(QStringLiteral("Dovrane.cfg"), before);
  // An existing key is rewritten in place under the name as now written, so LeftC=5 becomes
  // leftc=77.
  Write(QStringLiteral("leftc"), QStringLiteral("77"));
  Write(QStringLiteral("TopC"), QStringLiteral("9"));
  Write(QStringLiteral("New"), QStringLiteral("v"));
  WriteIni(QStringLiteral("Extra"), QStringLiteral("k"), QStringLiteral("1"), Cfg());
  // TopC and New are appended after the last line of Set, before its blank line. Extra becomes a
  // new section at the end, and the bytes FF FE pass through untouched.
  EXPECT_EQ(FileBytes(QStringLiteral("Dovrane.cfg")),
            QByteArray("; kept\r\n[Set]\r\nprn0_name=A\r\n\xff\xfe odd bytes\r\nleftc=77\r\nTopC=9\r\nNew=v\r\n\r\n"
                       "[Companion]\r\nx=1\r\n[Extra]\r\nk=1\r\n"));
}

TEST_F(Ini, ValuesAreCutAt254BytesNeverInsideACharacter) {
  Write(QStringLiteral("a"), QString(300, u'x'));
  EXPECT_EQ(Read(QStringLiteral("a")), QString(254, u'x'));
  // 1 + 2*n bytes: the Hangul syllable that would straddle byte 254 is dropped.
  Write(QStringLiteral("b"), QStringLiteral("x") + QString(200, u'가'));
  // x takes one byte and each syllable two, so 1 + 2*126 = 253 bytes. The 127th syllable would
  // reach 255, past the limit of 254.
  EXPECT_EQ(Read(QStringLiteral("b")), QStringLiteral("x") + QString(126, u'가'));
  Write(QStringLiteral("c"), QString(127, u'가'));
  EXPECT_EQ(Read(QStringLiteral("c")), QString(127, u'가'));
}

TEST_F(Ini, AValueIsAlwaysOneLine) {
  Write(QStringLiteral("bottomtext2"), QStringLiteral("first\r\nScreenSize=1\nthird"));
  // CR LF and a lone LF each become one space, so text after a line break cannot start a line of
  // its own and set ScreenSize.
  EXPECT_EQ(Read(QStringLiteral("bottomtext2")), QStringLiteral("first ScreenSize=1 third"));
  EXPECT_EQ(Read(QStringLiteral("ScreenSize")), QString());
}

TEST_F(Ini, FileIsReplacedInOneRenameAndReadOnlyFilesStay) {
  Write(QStringLiteral("a"), QStringLiteral("1"));
  ASSERT_EQ(chmod(QFile::encodeName(Cfg()).constData(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(stat(QFile::encodeName(Cfg()).constData(), &before), 0);
  Write(QStringLiteral("a"), QStringLiteral("2"));
  struct stat after {};
  ASSERT_EQ(stat(QFile::encodeName(Cfg()).constData(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the name: never a half-written one
  EXPECT_EQ(after.st_mode & 07777, 0640u) << "the new file keeps the mode of the old one";
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("Dovrane.cfg")});

  ASSERT_EQ(chmod(QFile::encodeName(Cfg()).constData(), 0444), 0);
  // At mode 0444 this write is refused, so the read below still sees 2.
  Write(QStringLiteral("a"), QStringLiteral("3"));
  EXPECT_EQ(Read(QStringLiteral("a")), QStringLiteral("2"));
}

// A configuration file the kiosk may not write: the write fails and the file
// keeps its content, and each failure is logged with its error and the file.
TEST_F(Ini, ARefusedWriteIsLoggedAndTheFileStays) {
  const QByteArray before = "[Set]\r\na=1\r\n";
  WriteFileBytes(QStringLiteral("Dovrane.cfg"), before);
  ASSERT_EQ(chmod(QFile::encodeName(Cfg()).constData(), 0444), 0);
  Write(QStringLiteral("a"), QStringLiteral("2"));
  EXPECT_EQ(FileBytes(QStringLiteral("Dovrane.cfg")), before);
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("e)lib_INI->WriteIni[Erl:=2, Eno:=70]"),
                                     QStringLiteral("   Permission denied: ") + Cfg()}));
}

// Dovrane.cfg written once by a run as root, in a program folder of the
// kiosk's own user: every later write as that user fails, and says so.
TEST_F(Ini, AFileLeftByAnotherUserIsLoggedAtEveryWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the folder to another user needs root";
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  const QByteArray before = "[Set]\r\na=1\r\n";
  WriteFileBytes(QStringLiteral("Dovrane.cfg"), before);  // root's, mode 0644
  ASSERT_EQ(chown(QFile::encodeName(Folder()).constData(), uid, gid), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed before the user, because setuid gives up the right to change it. _exit
    // ends the child without the parent's exit handlers, and code 2 makes the assertion below
    // fail.
    if (setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    Write(QStringLiteral("a"), QStringLiteral("2"));
    Write(QStringLiteral("b"), QStringLiteral("3"));
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(FileBytes(QStringLiteral("Dovrane.cfg")), before);
  const QStringList line{QStringLiteral("e)lib_INI->WriteIni[Erl:=2, Eno:=70]"),
                         QStringLiteral("   Permission denied: ") + Cfg()};
  // Both of the child's writes fail, so the same two-line entry is logged twice.
  EXPECT_EQ(LogLines(), line + line);
}

TEST_F(Ini, UnwritableFolderAndHugeOrForeignFilesNeitherCrashNorHang) {
  QDir(Folder()).mkdir(QStringLiteral("locked"));
  const QString locked = PathOf(QStringLiteral("locked/Dovrane.cfg"));
  chmod(QFile::encodeName(PathOf(QStringLiteral("locked"))).constData(), 0555);
  WriteIni(QStringLiteral("Set"), QStringLiteral("a"), QStringLiteral("1"), locked);
  if (geteuid() != 0) {
    // A folder of mode 0555 lets no file be made in it, so the write must create nothing.
    EXPECT_FALSE(QFile::exists(locked));  // root writes anyway
  }
  chmod(QFile::encodeName(PathOf(QStringLiteral("locked"))).constData(), 0755);

  QByteArray huge("[Set]\r\n");
  while (huge.size() < 10 * 1024 * 1024) huge += "filler=0123456789012345678901234567890123456789\r\n";
  huge += "ScreenSize=1\r\n";
  WriteFileBytes(QStringLiteral("Dovrane.cfg"), huge);
  EXPECT_EQ(Read(QStringLiteral("ScreenSize")), QStringLiteral("1"));

  WriteFileBytes(QStringLiteral("Dovrane.cfg"), QByteArray("[Set]\r\nprn0_name=\x80\xff\x01z\r\n", 24));
  // Only the last character is checked. The undecodable bytes before z may decode to anything but
  // must not cut off the rest of the value.
  EXPECT_EQ(Read(QStringLiteral("prn0_name")).right(1), QStringLiteral("z"));
}

// A write on a full disk: the old file stays byte for byte and no temporary
// file is left behind; once there is room again the write goes through.
TEST_F(Ini, AFullDiskLeavesTheFileAsItWas) {
  test::TmpfsMount disk;
  const QString folder = PathOf(QStringLiteral("full"));
  // A 64 KiB tmpfs holds the folder. Without the rights to mount one, the test is skipped with the
  // reason.
  if (const QString why = disk.Mount(folder, 64 * 1024); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString cfg = QDir(folder).filePath(QStringLiteral("Dovrane.cfg"));
  const QByteArray before = ToAnsi(QStringLiteral(
      "[Set]\r\nprn0_name=접수\r\nprn0_port=COM1\r\nprn1_name=주방\r\nprn1_port=COM2\r\nprn_conn_speed=9600\r\n"
      "UseDualMonitor=1\r\nLeftC=1024\r\nScreenSize=1\r\n꼬리말=감사합니다!!줄바꿈!!또 오세요\r\n"
      "접수증번호=202403050007\r\n"));
  {
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(before), before.size());
  }
  // Fill takes up the remaining space, so any write of new data runs out of room.
  ASSERT_TRUE(disk.Fill());

  // The daily counter of one reception, and a long value that needs more than one write.
  WriteIni(QStringLiteral("Set"), QStringLiteral("접수증번호"), QStringLiteral("202403050008"), cfg);
  WriteIni(QStringLiteral("Set"), QStringLiteral("bottomtext2"), QString(20000, u'가'), cfg);
  EXPECT_EQ(QFile(cfg).size(), before.size());
  {
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("Dovrane.cfg"), test::TmpfsMount::FillerName()}));
  // Each of the two writes logs exactly one entry, with step 4 and the file's path.
  EXPECT_EQ(LogText().count(QStringLiteral("e)lib_INI->WriteIni[Erl:=4, Eno:=61]\r\n   Disk full: ") + cfg), 2);

  disk.Unfill();
  WriteIni(QStringLiteral("Set"), QStringLiteral("접수증번호"), QStringLiteral("202403050008"), cfg);
  EXPECT_EQ(ReadIni(QStringLiteral("Set"), QStringLiteral("접수증번호"), cfg), QStringLiteral("202403050008"));
  // After Unfill the write goes through, and keys it did not touch, such as prn1_port, keep their
  // values.
  EXPECT_EQ(ReadIni(QStringLiteral("Set"), QStringLiteral("prn1_port"), cfg), QStringLiteral("COM2"));
}

}  // namespace
}  // namespace kiosk
