/*
 * Checks the per-user settings store and the saved login record kept in it: where its folder goes,
 * the modes of its files, the sealing of secrets under a per-user key file, the four-field record,
 * and how a write copes with a damaged file, stale temporary copies and a full disk. The fixture
 * points the config folder into the test's own folder and clears it again in TearDown, so no test
 * touches the real home folder. The login record lives under Login/A, read and written through
 * ReadUserSetting and WriteUserSetting; ProtectForUser and UnprotectForUser seal and open its
 * password field.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "common/state.h"
#include "platform/user_protect.h"
#include "platform/user_settings.h"
#include "startup/saved_login.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

namespace kiosk {
namespace {

// Gives the permission bits of path, or -1 when stat fails, so a missing file never matches a
// mode.
int ModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

class UserStoreTest : public test::KioskTest {
 protected:
  void SetUp() override {
    KioskTest::SetUp();
    SetUserConfigFolder(PathOf(QStringLiteral("config/fsPelvo")));
    // The records in these tests are split on this separator.
    G.m_Sep = QStringLiteral("◈");
  }
  void TearDown() override {
    // An empty folder makes later tests work the location out again rather than reuse this test's
    // folder.
    SetUserConfigFolder(QString());
    KioskTest::TearDown();
  }
  void StoreRecord(const QString& value) {
    ASSERT_TRUE(WriteUserSetting(QStringLiteral("Login"), QStringLiteral("A"), value));
  }
};

TEST_F(UserStoreTest, SettingsReachTheDiskClosedToOthers) {
  // A key that was never written reads as an empty string.
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Login"), QStringLiteral("A")), QString());
  const QString value = QStringLiteral("True◈False◈가게,1◈x=y;z");
  ASSERT_TRUE(WriteUserSetting(QStringLiteral("Login"), QStringLiteral("A"), value));
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Login"), QStringLiteral("A")), value);
  // The folder is open only to its owner, and the file may be read and written only by its owner.
  EXPECT_EQ(ModeOf(UserConfigFolder()), 0700);
  EXPECT_EQ(ModeOf(QDir(UserConfigFolder()).filePath(QStringLiteral("settings.ini"))), 0600);
}

// XDG_CONFIG_HOME must be an absolute path: a relative one (or none) is
// ignored for ~/.config, so the folder never lands under the folder the
// kiosk runs in.
TEST_F(UserStoreTest, ARelativeXdgConfigHomeIsIgnoredForTheHomesConfig) {
  // Clears the fixture's folder so that UserConfigFolder derives the location from the environment
  // again.
  SetUserConfigFolder(QString());
  // The value and whether the variable was set are kept apart, so an unset variable is restored as
  // unset and not as empty.
  const QByteArray kept = qgetenv("XDG_CONFIG_HOME");
  const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QString home = QDir::homePath() + QStringLiteral("/.config/fsPelvo");
  struct Row {
    const char* value;  // nullptr: unset
    QString folder;
  };
  const Row rows[] = {
      {nullptr, home},
      {"", home},
      {"conf", home},
      {"./conf", home},
      {"../conf", home},
      {"/var/kiosk/conf", QStringLiteral("/var/kiosk/conf/fsPelvo")},
  };
  for (const Row& r : rows) {
    if (r.value) qputenv("XDG_CONFIG_HOME", r.value); else qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigFolder().toStdString(), r.folder.toStdString()) << (r.value ? r.value : "(unset)");
  }
  if (had) qputenv("XDG_CONFIG_HOME", kept); else qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(UserStoreTest, ProtectionRoundTripsUnderAPrivateKey) {
  const QString secret = QStringLiteral("비밀 pass&word◈");
  const auto sealed = ProtectForUser(secret);
  ASSERT_TRUE(sealed.has_value());
  // The sealed text must not show the plain text.
  EXPECT_FALSE(sealed->contains(QStringLiteral("pass")));
  EXPECT_EQ(UnprotectForUser(*sealed), secret);
  EXPECT_NE(ProtectForUser(secret), sealed) << "every protection takes a fresh nonce";
  EXPECT_EQ(ModeOf(ProtectionKeyFile()), 0600);
  EXPECT_EQ(QFile(ProtectionKeyFile()).size(), 32);
  // Layout: the 4-byte KSP1 tag, then 24 and 16 fixed bytes, then two bytes for each UTF-16 unit;
  // the 13-unit secret gives 4 + 24 + 16 + 26 = 70 bytes.
  const QByteArray raw = QByteArray::fromBase64(sealed->toLatin1());
  EXPECT_TRUE(raw.startsWith("KSP1"));
  EXPECT_EQ(raw.size(), 4 + 24 + 16 + secret.size() * 2);
}

TEST_F(UserStoreTest, AnythingButOurOwnSealedFormIsRefused) {
  const auto sealed = ProtectForUser(QStringLiteral("pw"));
  ASSERT_TRUE(sealed.has_value());
  QByteArray tampered = QByteArray::fromBase64(sealed->toLatin1());
  // Flipping one bit of the last byte must get the whole sealed form refused.
  tampered[tampered.size() - 1] = char(tampered.back() ^ 1);
  // Empty text, plain text, base64 of plain text and text that is not base64 are all refused,
  // along with the tampered form.
  for (const QString& text : {QString(), QStringLiteral("pw1234"), QStringLiteral("cGFzc3dvcmQ="),
                              QStringLiteral("not base64!"), QString::fromLatin1(tampered.toBase64())})
    EXPECT_FALSE(UnprotectForUser(text).has_value()) << text.toStdString();
}

TEST_F(UserStoreTest, AnotherKeyCannotOpenItAndAnExistingKeyIsKept) {
  const auto sealed = ProtectForUser(QStringLiteral("pw"));
  ASSERT_TRUE(sealed.has_value());
  const QByteArray key = [] {
    QFile f(ProtectionKeyFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // A second protection must reuse the existing key file byte for byte.
  ASSERT_TRUE(ProtectForUser(QStringLiteral("again")).has_value());
  QFile f(ProtectionKeyFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), key);
  f.close();
  // With the key removed, the earlier sealed form can no longer be opened.
  ASSERT_TRUE(QFile::remove(ProtectionKeyFile()));
  EXPECT_FALSE(UnprotectForUser(*sealed).has_value());
  EXPECT_FALSE(QFile::exists(ProtectionKeyFile())) << "reading never makes a key";
}

TEST_F(UserStoreTest, RecordsThatAreNotFourFieldsReadAsEmpty) {
  struct Row {
    const char* stored;  // nullptr: no value at all
    QStringList fields;
  };
  // What a missing or malformed record reads as: two False flags, an empty ID and an empty
  // password.
  const QStringList empty{QStringLiteral("False"), QStringLiteral("False"), QString(), QString()};
  // The rows run in order and nothing clears the stored value between them, so the row with no
  // value must come first. Three or five fields read as empty; a fourth field that is not a sealed
  // form comes back as stored, and flags come back as written, not turned into True or False.
  const std::vector<Row> rows{
      {nullptr, empty},
      {"", empty},
      {"True◈True◈id", empty},
      {"True◈False◈i◈d◈pw", empty},  // an ID with "◈" in it
      {"True◈False◈가게1◈clear-pw",
       {QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("가게1"), QStringLiteral("clear-pw")}},
      {"yes◈0◈◈", {QStringLiteral("yes"), QStringLiteral("0"), QString(), QString()}},
  };
  for (const Row& r : rows) {
    if (r.stored) StoreRecord(QString::fromUtf8(r.stored));
    EXPECT_EQ(ReadSavedLogin(), r.fields) << (r.stored ? r.stored : "(none)");
  }
}

TEST_F(UserStoreTest, TheRecordKeepsThePasswordProtected) {
  const QString record = BuildSavedLogin(true, true, QStringLiteral("가게1"), QStringLiteral("pw-9"));
  ASSERT_TRUE(WriteSavedLogin(record));
  // Reads the raw value behind ReadSavedLogin to see what actually reached the file.
  const QStringList stored = ReadUserSetting(QStringLiteral("Login"), QStringLiteral("A")).split(u'◈');
  ASSERT_EQ(stored.size(), 4);
  EXPECT_EQ(stored.mid(0, 3), (QStringList{QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("가게1")}));
  EXPECT_NE(stored[3], QStringLiteral("pw-9"));
  EXPECT_EQ(ReadSavedLogin()[3], QStringLiteral("pw-9"));
  // With the first flag false, the ID and the password are not kept.
  EXPECT_EQ(BuildSavedLogin(false, true, QStringLiteral("가게1"), QStringLiteral("pw-9")),
            QStringLiteral("False◈True◈◈"));
}

// A settings file damaged by hand or by a crash elsewhere (a section line
// without its "]"): the login record is still saved, and every key that can
// be read in the old file is kept.
TEST_F(UserStoreTest, ARecordIsSavedOverADamagedFileKeepingWhatCanBeRead) {
  ASSERT_TRUE(EnsureUserConfigFolder());
  const QString file = QDir(UserConfigFolder()).filePath(QStringLiteral("settings.ini"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A section line without its "]" sits between two good sections.
    f.write("[Other]\nx=1\n[broken\ny=2\n[Login]\nB=keep\nA=old\n");
  }
  const QString record = BuildSavedLogin(true, true, QStringLiteral("가게1"), QStringLiteral("pw-9"));
  ASSERT_TRUE(WriteSavedLogin(record));
  EXPECT_EQ(ReadSavedLogin(),
            (QStringList{QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("가게1"), QStringLiteral("pw-9")}));
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Other"), QStringLiteral("x")), QStringLiteral("1"));
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Login"), QStringLiteral("B")), QStringLiteral("keep"));
  // Even the key under the broken line is kept, now read from a section named "broken".
  EXPECT_EQ(ReadUserSetting(QStringLiteral("broken"), QStringLiteral("y")), QStringLiteral("2"));
  EXPECT_EQ(ModeOf(file), 0600);
  // The file is whole again: the next write needs nothing forgiven.
  ASSERT_TRUE(WriteSavedLogin(QStringLiteral("False◈False◈◈")));
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Login"), QStringLiteral("A")), QStringLiteral("False◈False◈◈"));
  // Only the key file and the settings file remain: the writes leave no temporary copy behind.
  EXPECT_EQ(QDir(UserConfigFolder()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("protect.key"), QStringLiteral("settings.ini")}));
}

// Left-overs of killed writes of the settings file go at the next write; a
// live writer's copy (a kiosk of another program folder shares the file),
// backup copies, whatever earlier builds left and files that only look
// alike stay.
TEST_F(UserStoreTest, AWriteRemovesStaleCopiesOfTheSettingsFileOnly) {
  ASSERT_TRUE(EnsureUserConfigFolder());
  const QDir dir(UserConfigFolder());
  const QString dead = QString::number(test::DeadPid());
  const QString live = QString::number(::getppid());
  const QString ours = QString::number(::getpid());
  // Writes a small file that looks like settings and, when age is nonzero, backdates it through
  // test::MakeOlder.
  const auto plant = [&](const QString& name, int age) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write("[Login]\nA=left\n");
    f.close();
    if (age) {
      ASSERT_TRUE(test::MakeOlder(f.fileName(), age));
    }
  };
  // A copy named after a process that no longer runs.
  const QString copy = QStringLiteral("settings.ini.") + dead + QStringLiteral("-1h3k2j.kiosk-tmp");
  const QStringList stale{copy, copy + QStringLiteral(".lock"), copy + QStringLiteral(".Ab3dEf"),
                          copy + QStringLiteral(".") + dead + QStringLiteral("-9k.kiosk-tmp"),
                          QStringLiteral("settings.ini.") + ours + QStringLiteral("-zz91.kiosk-tmp"),
                          // and of the protection key's creation
                          QStringLiteral("protect.key.") + dead + QStringLiteral("-2b.kiosk-tmp")};
  // The parent process lives for the whole test, so its copy counts as a live writer's.
  const QString liveCopy = QStringLiteral("settings.ini.") + live + QStringLiteral("-abc1.kiosk-tmp");
  // A live writer's copy, an operator's backups, names earlier builds gave
  // their copies, files that only look alike.
  const QStringList kept{liveCopy, liveCopy + QStringLiteral(".lock"), QStringLiteral("settings.ini.1esw9t6ri5os0"),
                         QStringLiteral("settings.ini.bak"), QStringLiteral("settings.ini.backup2024"),
                         QStringLiteral("settings.ini.20241216bak"), QStringLiteral("settings.ini.202412161230"),
                         QStringLiteral("settings.ini.35z4xf7hehhwn"), QStringLiteral("settings.ini.10lsltbvqjbd6.check"),
                         QStringLiteral("settings.ini.12zf5jhzhz41l.lock"), QStringLiteral("protect.key.2024v1"),
                         QStringLiteral("protect.key.a1B2c3"),
                         QStringLiteral("settings.ini2.") + dead + QStringLiteral("-1h3k2j.kiosk-tmp")};
  // Stale copies are brand new and kept files are backdated, so removal must follow the name and
  // the writer's pid, not the age of the file.
  for (const QString& n : stale) plant(n, 0);
  for (const QString& n : kept) plant(n, 3600);

  // This single write of the record is what triggers the clean-up.
  ASSERT_TRUE(WriteSavedLogin(BuildSavedLogin(true, false, QStringLiteral("가게1"), QStringLiteral("pw"))));

  QStringList expected = kept;
  expected << QStringLiteral("settings.ini") << QStringLiteral("protect.key");
  expected.sort();
  // The sorted listing must match exactly: every stale name gone, every kept name there, plus the
  // settings and key files that were written.
  EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(),
            expected.join(u' ').toStdString());
  EXPECT_EQ(ReadSavedLogin(),
            (QStringList{QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("가게1"), QStringLiteral("pw")}));
}

// The per-user folder on a full disk: a new record is refused and the one
// that was saved stays, so the next start can still log in by itself.
TEST_F(UserStoreTest, AFullDiskKeepsTheSavedRecord) {
  test::TmpfsMount disk;
  const QString folder = PathOf(QStringLiteral("full"));
  // Mounts a 64 KiB tmpfs on the folder; when that cannot be done, the test is skipped with the
  // reason.
  if (const QString why = disk.Mount(folder, 64 * 1024); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  SetUserConfigFolder(QDir(folder).filePath(QStringLiteral("fsPelvo")));
  const QString saved = QStringLiteral("True◈True◈가게1◈sealed");
  StoreRecord(saved);
  const QString file = QDir(UserConfigFolder()).filePath(QStringLiteral("settings.ini"));
  const qint64 size = QFile(file).size();
  ASSERT_TRUE(disk.Fill());
  // Once the disk is full, the write must fail.
  EXPECT_FALSE(WriteUserSetting(QStringLiteral("Login"), QStringLiteral("A"), QStringLiteral("False◈False◈◈")));
  // The refused write must leave the size, the record and the mode of the file as they were, with
  // no partial copy beside it.
  EXPECT_EQ(QFile(file).size(), size);
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Login"), QStringLiteral("A")), saved);
  EXPECT_EQ(QDir(UserConfigFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.ini")});
  EXPECT_EQ(ModeOf(file), 0600);
  // With space back, writing works again and the mode is still 0600.
  disk.Unfill();
  StoreRecord(QStringLiteral("False◈False◈◈"));
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Login"), QStringLiteral("A")), QStringLiteral("False◈False◈◈"));
  EXPECT_EQ(ModeOf(file), 0600);
}

}  // namespace
}  // namespace kiosk
