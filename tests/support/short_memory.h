#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdint>

namespace kiosk::test {

// What the process maps now (VmSize), in bytes; 0 when it cannot be read.
inline int64_t MappedBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// Runs the calling test again in a child process with the environment
// variable `child` set (the child then limits its own address space), and
// expects it to end normally and pass within `seconds`.
inline void RunThisTestInAChild(const char* child, int seconds) {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(child), QStringLiteral("1"));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test->test_suite_name()) + u'.' +
                 QString::fromLatin1(test->name())});
  if (!process.waitForFinished(seconds * 1000)) {
    process.kill();
    process.waitForFinished();
    FAIL() << "the child still ran after " << seconds << " s: " << process.readAll().right(3000).toStdString();
  }
  const std::string said = process.readAll().right(3000).toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "the child was ended by a signal: " << said;
  EXPECT_EQ(process.exitCode(), 0) << said;
}

}  // namespace kiosk::test
