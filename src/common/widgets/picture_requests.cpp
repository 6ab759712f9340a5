#include "common/widgets/picture_requests.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/widgets/boxes.h"
#include "common/widgets/pictures.h"
#include "platform/file_replace.h"

namespace kiosk {
namespace {

// The use a box waits for, as a property of the box: a later picture of
// another use makes an earlier decode's arrival pass it by.
constexpr char kWanted[] = "kioskPictureWanted";

QString WantedKey(const PictureUse& u) {
  return u.path + u'\n' + QString::number(u.size.width()) + u'x' + QString::number(u.size.height()) +
         (u.fit ? u'f' : u's');
}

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
// memory at a time and leave the other core to the window. What is asked
// for now (shown) goes before what is decoded ahead.
class Worker : public QObject {
 public:
  explicit Worker(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

  ~Worker() override {
    {
      std::lock_guard lock(mutex_);
      now_.clear();
      later_.clear();
    }
    pool_.waitForDone();
  }

  void Ask(const PictureUse& use, bool now) {
    std::lock_guard lock(mutex_);
    if (const auto it = queued_.find(use); it != queued_.end()) {
      if (now && !it->second) {
        it->second = true;
        if (const auto at = std::find(later_.begin(), later_.end(), use); at != later_.end()) {
          later_.erase(at);
          now_.push_back(use);
        }
      }
      return;
    }
    (now ? now_ : later_).push_back(use);
    queued_[use] = now;
    if (!draining_) {
      draining_ = true;
      pool_.start([this] { Drain(); });
    }
  }

  void Await(ImageBox& box, const PictureUse& use, const QPixmap* placeholder) {
    std::vector<Waiter>& waiters = waiting_[use];
    for (const Waiter& w : waiters)
      if (w.box == &box) return;
    waiters.push_back(Waiter{&box, placeholder != nullptr, placeholder ? *placeholder : QPixmap()});
  }

  int Pending() {
    std::lock_guard lock(mutex_);
    return int(queued_.size());
  }

 private:
  struct Waiter {
    QPointer<ImageBox> box;
    bool hasPlaceholder;
    QPixmap placeholder;
  };

  // On the worker thread, until nothing is queued.
  void Drain() {
    for (;;) {
      PictureUse use;
      {
        std::lock_guard lock(mutex_);
        if (!now_.empty()) {
          use = now_.front();
          now_.pop_front();
        } else if (!later_.empty()) {
          use = later_.front();
          later_.pop_front();
        } else {
          draining_ = false;
          return;
        }
      }
      FileVersion version;
      const QImage picture = Decode(use, &version);
      ++g_decodes;
      if (version.size >= 0) DecodedPictures().Store(use, version, picture);
      QMetaObject::invokeMethod(
          this, [this, use, version, picture] { Arrived(use, version, picture); }, Qt::QueuedConnection);
    }
  }

  // On the window thread: the boxes still waiting for the use are drawn,
  // when their file is still the version decoded; else it is asked for again.
  void Arrived(const PictureUse& use, const FileVersion& version, const QImage& picture) {
    {
      std::lock_guard lock(mutex_);
      queued_.erase(use);
    }
    const auto it = waiting_.find(use);
    if (it == waiting_.end()) return;
    const std::vector<Waiter> waiters = std::move(it->second);
    waiting_.erase(it);
    for (const Waiter& w : waiters) {
      if (!w.box || w.box->property(kWanted).toString() != WantedKey(use)) continue;
      const QPixmap* placeholder = w.hasPlaceholder ? &w.placeholder : nullptr;
      if (VersionOfFile(use.path) != version) {
        ShowPicture(*w.box, use.path, use.fit, placeholder);
        continue;
      }
      w.box->setProperty(kWanted, QVariant());
      if (!picture.isNull()) w.box->setPicture(QPixmap::fromImage(picture));
      else if (placeholder) w.box->setPicture(*placeholder);
    }
  }

  std::mutex mutex_;
  std::deque<PictureUse> now_, later_;
  std::unordered_map<PictureUse, bool, PictureUseHash> queued_;  // queued or decoding: asked for now?
  bool draining_ = false;
  std::unordered_map<PictureUse, std::vector<Waiter>, PictureUseHash> waiting_;  // window thread only
  QThreadPool pool_;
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
    box.setProperty(kWanted, QVariant());
    drawNone();
    return;
  }
  if (const auto picture = DecodedPictures().Find(use, *version)) {
    box.setProperty(kWanted, QVariant());
    if (picture->isNull()) drawNone();
    else box.setPicture(QPixmap::fromImage(*picture));
    return;
  }
  box.setProperty(kWanted, WantedKey(use));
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

void PrefetchPicture(const PictureUse& use) {
  const auto version = VersionOfFile(use.path);
  if (!version || use.size.isEmpty() || DecodedPictures().Holds(use, *version)) return;
  TheWorker().Ask(use, false);
}

}  // namespace kiosk
