// Stands in for the companion program in tests: records its arguments in
// "<own folder>/args-<pid>.txt" and waits until it is ended.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  // Keep no pipe of the test runner open while waiting.
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  std::string folder(self, size_t(n));
  folder.resize(folder.rfind('/'));
  const std::string file = folder + "/args-" + std::to_string(getpid()) + ".txt";
  const std::string temp = file + ".tmp";
  if (FILE* f = std::fopen(temp.c_str(), "w")) {
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    std::rename(temp.c_str(), file.c_str());
  }
  for (int i = 0; i < 120; ++i) sleep(1);  // ends by itself after two minutes at most
  return 0;
}
