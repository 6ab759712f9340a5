/*
 * Keeps drawn pictures in a byte-capped least-recently-used store, keyed by how each picture is
 * drawn and tagged with the stat identity of the file it came from. A hit counts only while that
 * stored identity equals the one the caller passes. One mutex guards all cache state. order_ lists
 * entries most recent first and index_ maps each use to its list node, so Find moves a hit to the
 * front in constant time and Store evicts from the back.
 */
#include "common/pictures/picture_cache.h"

#include <QFile>
#include <QHash>

#include <sys/stat.h>

namespace kiosk {
namespace {

// What an entry holds beside its picture (its path, its place in the order).
constexpr int64_t kEntryBytes = 256;

std::optional<FileVersion> FromStat(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  FileVersion v;
  v.device = st.st_dev;
  v.inode = st.st_ino;
  v.size = st.st_size;
  // Whole nanoseconds: 2 s and 5 ns give 2000000005, so two writes within one second still differ.
  v.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  v.changedNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return v;
}

}  // namespace

std::optional<FileVersion> VersionOfFile(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::optional<FileVersion> VersionOfOpenFile(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return FromStat(st);
}

// A zero or negative side gives 0; 100x50 gives 20000.
int64_t DrawnBytes(QSize size) { return size.isEmpty() ? 0 : int64_t(size.width()) * size.height() * 4; }

size_t PictureUseHash::operator()(const PictureUse& u) const {
  return qHashMulti(0, u.path, u.size.width(), u.size.height(), u.fit);
}

std::optional<QImage> PictureCache::Find(const PictureUse& use, const FileVersion& version) {
  std::lock_guard lock(mutex_);
  const auto it = index_.find(use);
  // A stale version is a miss, but its entry stays until Store replaces it or eviction drops it.
  if (it == index_.end() || !(it->second->version == version)) return std::nullopt;
  // splice relinks the node without invalidating the iterator kept in index_.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->picture;
}

bool PictureCache::Holds(const PictureUse& use, const FileVersion& version) const {
  std::lock_guard lock(mutex_);
  const auto it = index_.find(use);
  return it != index_.end() && it->second->version == version;
}

void PictureCache::Store(const PictureUse& use, const FileVersion& version, const QImage& picture) {
  std::lock_guard lock(mutex_);
  // The old entry goes first, so bytes_ stays the sum of the entries held.
  if (const auto it = index_.find(use); it != index_.end()) {
    bytes_ -= it->second->bytes;
    order_.erase(it->second);
    index_.erase(it);
  }
  const int64_t bytes = kEntryBytes + (picture.isNull() ? 0 : int64_t(picture.sizeInBytes()));
  // With a cap of 1000, a 900-byte picture costs 1156 and is not kept; the old entry is already
  // gone, so the use then holds nothing.
  if (bytes > cap_) return;
  order_.push_front(Entry{use, version, picture, bytes});
  index_[use] = order_.begin();
  bytes_ += bytes;
  // The new entry alone fits the cap, so eviction stops before reaching it at the front.
  while (bytes_ > cap_ && !order_.empty()) {
    bytes_ -= order_.back().bytes;
    index_.erase(order_.back().use);
    order_.pop_back();
  }
}

int64_t PictureCache::Bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

void PictureCache::Clear() {
  std::lock_guard lock(mutex_);
  index_.clear();
  order_.clear();
  bytes_ = 0;
}

}  // namespace kiosk
