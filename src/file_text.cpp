#include "file_text.h"

#include "refusals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace dendrokit {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

FileText::FileText(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) stop_file_unreadable(path, std::strerror(errno));
  struct stat status;
  if (fstat(fileno(file.get()), &status) != 0) stop_file_unreadable(path, std::strerror(errno));
  // Left uninitialised: the read fills it. A file that shrank since is
  // read to its new end.
  const std::size_t expected = static_cast<std::size_t>(status.st_size);
  bytes.reset(new char[expected > 0 ? expected : 1]);
  length = std::fread(bytes.get(), 1, expected, file.get());
  if (std::ferror(file.get())) stop_file_unreadable(path, std::strerror(errno));
}

}  // namespace dendrokit
