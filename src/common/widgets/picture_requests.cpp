#include "common/widgets/picture_requests.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/log.h"
#include "common/widgets/boxes.h"
#include "common/widgets/pictures.h"
#include "platform/file_replace.h"

namespace kiosk {
namespace {

std::atomic<int64_t> g_decodes{0};

// The picture drawn for its use, and the version of the file it was read
// from (left as it is when there is no file any more). A file that cannot
// be opened counts as no picture for the version found.
QImage Decode(const PictureUse& use, FileVersion* version) {
  QFile file;
  if (OpenRegularFileToRead(use.path, file) != 0) {
    if (const auto found = VersionOfFile(use.path)) *version = *found;
    return QImage();
  }
  const auto opened = VersionOfOpenFile(int(file.handle()));
  if (const auto found = opened ? opened : VersionOfFile(use.path)) *version = *found;
  if (!opened) return QImage();
  try {
    return DrawnOnWhite(file, use.size, use.fit);
  } catch (...) {
    return QImage();
  }
}

// One worker thread, so that decodes never take more than one picture's
// memory at a time and leave the other core to the window. What a box
// shows now goes before what is decoded ahead, the newest request first:
// a guest who has moved on waits for what is on screen, not for the pages
// left behind. A decode that the window waits for (RunDecode) goes before
// both.
class Worker : public QObject {
 public:
  explicit Worker(QObject* parent) : QObject(parent) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] {
      std::lock_guard lock(mutex_);
      if (!now_.empty() || !later_.empty()) Start();
    });
  }

  ~Worker() override {
    {
      std::lock_guard lock(mutex_);
      now_.clear();
      later_.clear();
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Runs the decode on the worker thread, once the decode it is on is done
  // and before any queued, and waits for it. Where the thread cannot start,
  // on the calling thread: nothing else decodes then.
  void RunDecode(const std::function<void()>& decode) {
    std::unique_lock lock(mutex_);
    if (!Start()) {
      lock.unlock();
      return decode();
    }
    job_ = &decode;
    jobError_ = nullptr;
    wake_.notify_all();
    jobDone_.wait(lock, [this] { return job_ == nullptr; });
    if (jobError_) std::rethrow_exception(std::exchange(jobError_, nullptr));
  }

  // A decode asked for now (a box waits for it) or ahead. One queued ahead,
  // or asked for now before, goes first once asked for now.
  void Ask(const PictureUse& use, bool now) {
    std::lock_guard lock(mutex_);
    if (queued_.count(use)) {
      if (now && (Take(now_, use) || Take(later_, use))) now_.push_front(use);
      return;  // (or being decoded)
    }
    if (now) now_.push_front(use);
    else later_.push_back(use);
    queued_.insert(use);
    Start();
  }

  // The box waits for the use's decode, in place of what it waited for.
  void Await(ImageBox& box, const PictureUse& use, const QPixmap* placeholder) {
    Forget(&box);
    waiting_[&box] = Waiter{&box, use, placeholder != nullptr, placeholder ? *placeholder : QPixmap()};
    QObject::connect(&box, &QObject::destroyed, this, &Worker::Forget, Qt::UniqueConnection);
  }

  // The box waits for nothing (it shows another picture, or is gone). A
  // decode no other box waits for goes behind those that boxes wait for,
  // first of those decoded ahead.
  void Forget(const QObject* box) {
    const auto it = waiting_.find(box);
    if (it == waiting_.end()) return;
    const PictureUse use = it->second.use;
    waiting_.erase(it);
    for (const auto& [other, w] : waiting_)
      if (w.use == use) return;
    std::lock_guard lock(mutex_);
    if (Take(now_, use)) later_.push_front(use);
  }

  int Pending() {
    std::lock_guard lock(mutex_);
    return int(queued_.size());
  }

 private:
  struct Waiter {
    QPointer<ImageBox> box;
    PictureUse use;
    bool hasPlaceholder;
    QPixmap placeholder;
  };

  // Removes the use from the queue; false when it is not there.
  static bool Take(std::deque<PictureUse>& queue, const PictureUse& use) {
    const auto at = std::find(queue.begin(), queue.end(), use);
    if (at == queue.end()) return false;
    queue.erase(at);
    return true;
  }

  static constexpr int kRetryMs = 1000;

  // The worker thread, started at the first decode, or woken. One that
  // cannot start is logged (once until it starts) and tried again at the
  // next request and a second later; until then the boxes show their
  // placeholders. Window thread, mutex held.
  bool Start() {
    if (thread_.joinable()) {
      wake_.notify_all();
      return true;
    }
    try {
      thread_ = std::thread([this] { Drain(); });
      if (startFailed_) Log(QStringLiteral("그림 작업 스레드 시작"));
      startFailed_ = false;
      return true;
    } catch (const std::exception& e) {
      if (!startFailed_)
        Log(QStringLiteral("그림 작업 스레드를 시작할 수 없음: ") + QString::fromLocal8Bit(e.what()) +
            QStringLiteral(" (") + QString::number(kRetryMs / 1000) + QStringLiteral("초 뒤 다시 시도)"));
      startFailed_ = true;
      try {
        retry_.start();
      } catch (...) {
      }
      return false;
    }
  }

  // Written from the event loop, never under the mutex (a box that the log
  // may show runs window events).
  void Log(const QString& text) {
    try {
      QMetaObject::invokeMethod(this, [text] { WriteLogSafe(text); }, Qt::QueuedConnection);
    } catch (...) {
    }
  }

  // On the worker thread, until the worker ends.
  void Drain() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || job_ || !now_.empty() || !later_.empty(); });
      if (stop_) return;
      if (job_) {
        lock.unlock();
        try {
          (*job_)();
        } catch (...) {
          jobError_ = std::current_exception();
        }
        lock.lock();
        job_ = nullptr;
        jobDone_.notify_all();
        continue;
      }
      PictureUse use;
      if (!now_.empty()) {
        use = now_.front();
        now_.pop_front();
      } else {
        use = later_.front();
        later_.pop_front();
      }
      lock.unlock();
      // Nothing the decode runs short of ends the thread: the boxes then
      // keep their placeholders, and the use may be asked for again.
      try {
        FileVersion version;
        const QImage picture = Decode(use, &version);
        ++g_decodes;
        if (version.size >= 0) DecodedPictures().Store(use, version, picture);
        QMetaObject::invokeMethod(
            this, [this, use, version, picture] { Arrived(use, version, picture); }, Qt::QueuedConnection);
      } catch (...) {
        LogPictureMemoryShort(QStringLiteral("decode"), use.size);
        std::lock_guard forget(mutex_);
        queued_.erase(use);
      }
      lock.lock();
    }
  }

  // On the window thread: the boxes still waiting for the use are drawn,
  // when their file is still the version decoded; else it is asked for again.
  void Arrived(const PictureUse& use, const FileVersion& version, const QImage& picture) {
    {
      std::lock_guard lock(mutex_);
      queued_.erase(use);
    }
    std::vector<Waiter> waiters;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->second.use == use) {
        waiters.push_back(std::move(it->second));
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
    for (const Waiter& w : waiters) {
      if (!w.box) continue;
      const QPixmap* placeholder = w.hasPlaceholder ? &w.placeholder : nullptr;
      if (VersionOfFile(use.path) != version) {
        ShowPicture(*w.box, use.path, use.fit, placeholder);
        continue;
      }
      const QPixmap drawn = picture.isNull() ? QPixmap() : CheckedPixmap(picture);
      if (!drawn.isNull()) w.box->setPicture(drawn);
      else if (placeholder) w.box->setPicture(*placeholder);
    }
  }

  std::mutex mutex_;
  std::deque<PictureUse> now_, later_;  // now_: the newest first
  std::unordered_set<PictureUse, PictureUseHash> queued_;  // queued or decoding
  std::unordered_map<const QObject*, Waiter> waiting_;  // by box; window thread only
  std::condition_variable wake_, jobDone_;
  const std::function<void()>* job_ = nullptr;  // the decode the window waits for
  std::exception_ptr jobError_;
  bool stop_ = false;
  bool startFailed_ = false;  // window thread only
  std::thread thread_;        // started and joined on the window thread
  QTimer retry_;
};

Worker& TheWorker() {
  static QPointer<Worker> worker;
  if (!worker) worker = new Worker(QCoreApplication::instance());
  return *worker;
}

}  // namespace

PictureCache& DecodedPictures() {
  static PictureCache cache(kDecodedPicturesCap);
  return cache;
}

int64_t PictureDecodes() { return g_decodes.load(); }

int PendingPictures() { return TheWorker().Pending(); }

void ShowPicture(ImageBox& box, const QString& path, bool fit, const QPixmap* placeholder) {
  const PictureUse use{path, box.size(), fit};
  const auto version = VersionOfFile(path);
  const auto drawNone = [&] {
    if (placeholder) box.setPicture(*placeholder);
  };
  if (!version || box.size().isEmpty()) {
    TheWorker().Forget(&box);
    drawNone();
    return;
  }
  if (const auto picture = DecodedPictures().Find(use, *version)) {
    TheWorker().Forget(&box);
    const QPixmap drawn = picture->isNull() ? QPixmap() : CheckedPixmap(*picture);
    if (drawn.isNull()) drawNone();
    else box.setPicture(drawn);
    return;
  }
  drawNone();
  TheWorker().Await(box, use, placeholder);
  TheWorker().Ask(use, true);
}

QImage SkinImage(const QString& path) {
  const PictureUse use{path, QSize(), false};
  const auto version = VersionOfFile(path);  // before the decode: a change during it is read again
  if (version)
    if (const auto image = DecodedPictures().Find(use, *version)) return *image;
  const QImage image = LoadPictureImage(path);
  if (version) DecodedPictures().Store(use, *version, image);
  return image;
}

void DecodeOnWorker(const std::function<void()>& decode) { TheWorker().RunDecode(decode); }

void PrefetchPicture(const PictureUse& use) {
  const auto version = VersionOfFile(use.path);
  if (!version || use.size.isEmpty() || DecodedPictures().Holds(use, *version)) return;
  TheWorker().Ask(use, false);
}

}  // namespace kiosk
