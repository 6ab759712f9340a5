#pragma once
#include <QString>
#include <cstdint>

namespace kiosk::test {

// A small tmpfs mounted on a folder for the length of a test: a real full or
// read-only filesystem. Mounting needs root (the CI runs the tests as root);
// where it is not allowed, Mount() tells why and the test skips.
//
//   TmpfsMount disk;
//   if (const QString why = disk.Mount(PathOf("full"), 64 * 1024); !why.isEmpty()) GTEST_SKIP() << ...;
//   disk.Fill();                 // every further byte fails with ENOSPC
class TmpfsMount {
 public:
  TmpfsMount() = default;
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  ~TmpfsMount();  // unmounts

  // Mounts a tmpfs of `bytes` on folder, made when missing; "" when done, else why not.
  QString Mount(const QString& folder, int64_t bytes);
  // Makes the mounted filesystem read-only; "" when done, else why not.
  QString RemountReadOnly();
  // Takes all free room with a filler file, so the next block allocated fails.
  bool Fill();
  // Removes the filler again.
  void Unfill();
  void Unmount();

  static QString FillerName() { return QStringLiteral("filler.bin"); }

 private:
  QString folder_;
  bool mounted_ = false;
};

// A small btrfs on a loop device over an image file for the length of a
// test: its stat device numbers name the subvolume, not the device that the
// kernel's lock list shows. Needs root, loop devices and mkfs.btrfs (Debian
// package btrfs-progs); where one is missing, Mount() tells why and the test
// skips. Unmounting detaches the loop device and removes the image.
class BtrfsMount {
 public:
  BtrfsMount() = default;
  BtrfsMount(const BtrfsMount&) = delete;
  BtrfsMount& operator=(const BtrfsMount&) = delete;
  ~BtrfsMount();  // unmounts

  // Mounts a new btrfs on folder (made when missing), its image at image;
  // "" when done, else why not.
  QString Mount(const QString& folder, const QString& image);
  void Unmount();

 private:
  QString folder_, image_;
  bool mounted_ = false;
};

}  // namespace kiosk::test
