// dish_photos: photos of dishes drawn by our own code.
//
//   dish_photos --store FILE DIR        a photo for every menu of a store data file (the store
//                                       service's JSON) that has a picture, named by its code,
//                                       and the store's logo: what the store service's
//                                       --pictures serves
//   dish_photos --class NAME [--count N] DIR
//                                       N photos (default 6) of one class of the picture
//                                       benchmark, 01.<ext> to N.<ext>
//
// Classes: jpeg-1000 (1000 x 750 JPEG, as stores upload them), phone-12mp
// (4000 x 3000 JPEG with a phone's noise, about 4 MB), png-8 and png-16
// (1000 x 1000 RGB PNG of 8 and 16 bits a sample), baseline-8000 and
// progressive-8000 (8000 x 6000 JPEG, chroma halved both ways; the
// progressive one about 2.2 MB), clear-gif (1000 x 1000 GIF of four
// colours whose coded data is clear codes to just under 8 MiB). Prints one
// line per file: its name, bytes and size.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <functional>

#include "dish_art.h"
#include "photo_files.h"

namespace {

using dish::Kind;

int Usage(const char* why) {
  std::fprintf(stderr, "dish_photos: %s\n", why);
  std::fprintf(stderr,
               "usage: dish_photos --store FILE DIR\n"
               "       dish_photos --class jpeg-1000|phone-12mp|png-8|png-16|baseline-8000|progressive-8000|clear-gif\n"
               "                   [--count N] DIR\n");
  return 2;
}

void Said(const QString& path) {
  std::printf("%s %lld bytes\n", qPrintable(QFileInfo(path).fileName()), static_cast<long long>(QFileInfo(path).size()));
}

// A photo as a camera leaves it: the dish, then the sensor's noise.
QImage Photo(QSize size, Kind kind, uint32_t seed, double noise, bool wide = false) {
  QImage image(size, wide ? QImage::Format_RGBX64 : QImage::Format_RGB32);
  image.fill(Qt::black);
  dish::Draw(image, kind, seed);
  dish::AddSensorNoise(image, noise, seed);
  return image;
}

int Store(const QString& file, const QDir& out) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return Usage("cannot read the store file");
  const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
  int n = 0;
  for (const QJsonValue& v : root.value(u"menus").toArray()) {
    const QJsonObject m = v.toObject();
    if (!m.value(u"picture").toBool(true)) continue;
    const QString code = m.value(u"num").toVariant().toString();
    const QString title = m.value(u"title").toString();
    // Mostly JPEGs, every third a PNG, as a store's uploads come.
    const bool png = n++ % 3 == 2;
    const QImage photo = Photo(QSize(1000, 750), dish::KindForTitle(title), uint32_t(qHash(code, 1)), 2.5);
    const QString path = out.filePath(code + (png ? QStringLiteral(".png") : QStringLiteral(".jpg")));
    QString error;
    if (!(png ? dish::WritePng(photo, path, 8, &error) : dish::WriteJpeg(photo, path, {85, false}, &error)))
      return Usage(qPrintable(error));
    Said(path);
  }
  const QString logo = out.filePath(QStringLiteral("logo.png"));
  QString error;
  if (!dish::WritePng(dish::DrawLogo(root.value(u"account").toObject().value(u"storeName").toString(), QSize(600, 240)),
                      logo, 8, &error))
    return Usage(qPrintable(error));
  Said(logo);
  return 0;
}

struct PhotoClass {
  const char* name;
  const char* extension;
  std::function<bool(Kind, uint32_t, const QString&, QString*)> write;
};

int Class(const QString& name, int count, const QDir& out) {
  const std::vector<PhotoClass> classes = {
      {"jpeg-1000", "jpg",
       [](Kind k, uint32_t s, const QString& path, QString* e) {
         return dish::WriteJpeg(Photo(QSize(1000, 750), k, s, 5), path, {90, false}, e);
       }},
      {"phone-12mp", "jpg",
       [](Kind k, uint32_t s, const QString& path, QString* e) {
         return dish::WriteJpeg(Photo(QSize(4000, 3000), k, s, 8), path, {95, false}, e);
       }},
      {"png-8", "png",
       [](Kind k, uint32_t s, const QString& path, QString* e) {
         return dish::WritePng(Photo(QSize(1000, 1000), k, s, 4), path, 8, e);
       }},
      {"png-16", "png",
       [](Kind k, uint32_t s, const QString& path, QString* e) {
         return dish::WritePng(Photo(QSize(1000, 1000), k, s, 2.5, true), path, 16, e);
       }},
      {"baseline-8000", "jpg",
       [](Kind k, uint32_t s, const QString& path, QString* e) {
         return dish::WriteJpeg(Photo(QSize(8000, 6000), k, s, 4), path, {85, false}, e);
       }},
      {"progressive-8000", "jpg",
       [](Kind k, uint32_t s, const QString& path, QString* e) {
         return dish::WriteJpeg(Photo(QSize(8000, 6000), k, s, 5), path, {75, true}, e);
       }},
      {"clear-gif", "gif",
       [](Kind k, uint32_t s, const QString& path, QString* e) {
         // Within the download's cap of 8 MiB, with room to spare.
         return dish::WriteClearCodeGif(Photo(QSize(1000, 1000), k, s, 0), path, (int64_t(8) << 20) - 4096, e);
       }},
  };
  // Dishes of every look: stews, rice, plates, noodles.
  const Kind kinds[] = {Kind::KimchiStew, Kind::Bibimbap,    Kind::SpicyPork, Kind::ColdNoodles,
                        Kind::RiceCakes,  Kind::BulgogiSet,  Kind::RibSoup,   Kind::KimchiPancake};
  for (const PhotoClass& c : classes) {
    if (name != QLatin1String(c.name)) continue;
    for (int i = 0; i < count; ++i) {
      const QString path =
          out.filePath(QStringLiteral("%1.").arg(i + 1, 2, 10, QLatin1Char('0')) + QLatin1String(c.extension));
      QString error;
      if (!c.write(kinds[size_t(i) % std::size(kinds)], uint32_t(1000 + i), path, &error))
        return Usage(qPrintable(error));
      Said(path);
    }
    return 0;
  }
  return Usage("unknown class");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the fonts of the logo
  const QStringList args = app.arguments();
  QString store, photoClass;
  int count = 6;
  QStringList rest;
  for (int i = 1; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == u"--store" && hasValue) store = args[++i];
    else if (args[i] == u"--class" && hasValue) photoClass = args[++i];
    else if (args[i] == u"--count" && hasValue) count = args[++i].toInt();
    else rest << args[i];
  }
  if (rest.size() != 1 || store.isEmpty() == photoClass.isEmpty() || count < 1) return Usage("bad arguments");
  const QDir out(rest[0]);
  if (!out.mkpath(QStringLiteral("."))) return Usage("cannot make the folder");
  return store.isEmpty() ? Class(photoClass, count, out) : Store(store, out);
}
