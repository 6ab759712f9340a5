// skin_gen <folder>: draws every picture of the skin set into folder.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "art.h"
#include "gif_writer.h"

// Renders each registered picture in file-name order and writes it as a GIF. The first failure
// stops the run with status 1, and bad usage returns 2.
int main(int argc, char** argv) {
  // The application object is created before anything else because drawing text with fonts needs a
  // Qt GUI application.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_gen <output folder>\n");
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "skin_gen: cannot make %s\n", argv[1]);
    return 1;
  }
  int written = 0;
  for (const skin::Picture& picture : skin::AllPictures()) {
    QString error;
    if (!skin::WriteGif(skin::Render(picture), out.filePath(picture.name), &error)) {
      std::fprintf(stderr, "skin_gen: %s: %s\n", qPrintable(picture.name), qPrintable(error));
      return 1;
    }
    ++written;
  }
  std::printf("skin_gen: %d pictures in %s\n", written, qPrintable(out.absolutePath()));
  return 0;
}
