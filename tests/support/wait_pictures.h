#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "common/widgets/picture_requests.h"

namespace kiosk::test {

// Lets the window events run until every picture decode asked for is done
// and drawn (pictures are decoded on a worker thread). Fails the test when
// that takes more than two minutes.
inline void WaitForPictures() {
  QElapsedTimer waited;
  waited.start();
  while (PendingPictures() > 0) {
    if (waited.hasExpired(120'000)) {
      ADD_FAILURE() << PendingPictures() << " picture decodes still pending after two minutes";
      return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(1);
  }
  QCoreApplication::processEvents();
}

}  // namespace kiosk::test
