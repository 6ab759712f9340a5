#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <sys/types.h>

namespace kiosk {

// Which version of a file a picture was decoded from. A file that the
// download replaces (a new inode), that is written again or touched is
// another version; the same bytes under the same inode and times are not.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t size = -1;
  int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileVersion&) const = default;
};

// The regular file the path names now (links followed); nullopt when there
// is none.
std::optional<FileVersion> VersionOfFile(const QString& path);
// The same of an open file.
std::optional<FileVersion> VersionOfOpenFile(int fd);

// One way a picture file is drawn: into a box of `size` on white, stretched
// or, with fit, aspect-fitted.
struct PictureUse {
  QString path;
  QSize size;
  bool fit = false;
  bool operator==(const PictureUse&) const = default;
};

struct PictureUseHash {
  size_t operator()(const PictureUse& u) const;
};

// What a use of a picture holds in memory once drawn: 4 bytes a pixel.
int64_t DrawnBytes(QSize size);

// Pictures as drawn, each for one use and one version of its file, the
// least recently used given up first once they would hold more than the
// cap. A file that was no picture is kept too, as a null image, so it is not
// decoded again either. Safe from any thread.
class PictureCache {
 public:
  explicit PictureCache(int64_t capBytes) : cap_(capBytes) {}

  // The picture drawn from that version, or nullopt when there is none.
  std::optional<QImage> Find(const PictureUse& use, const FileVersion& version);
  // Whether it is there, without counting as a use.
  bool Holds(const PictureUse& use, const FileVersion& version) const;
  // Keeps the picture, in place of what the use held for another version.
  void Store(const PictureUse& use, const FileVersion& version, const QImage& picture);
  int64_t Bytes() const;
  int64_t Cap() const { return cap_; }
  void Clear();

 private:
  struct Entry {
    PictureUse use;
    FileVersion version;
    QImage picture;
    int64_t bytes;
  };
  using Order = std::list<Entry>;  // most recently used first

  mutable std::mutex mutex_;
  const int64_t cap_;
  int64_t bytes_ = 0;
  Order order_;
  std::unordered_map<PictureUse, Order::iterator, PictureUseHash> index_;
};

}  // namespace kiosk
