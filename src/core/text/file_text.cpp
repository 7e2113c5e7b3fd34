#include "core/text/file_text.h"

#include "core/common/huge_pages.h"
#include "core/common/refusals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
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
  capacity = expected > 0 ? expected : 1;
  // Refused here, where the file's size is known: the reader's own memory
  // refusal would name a text of no bytes yet.
  try {
    bytes = HugePageAllocator<char>().allocate(capacity);
  } catch (const std::bad_alloc&) {
    stop_text_too_large(static_cast<double>(expected));
  }
  length = std::fread(bytes, 1, expected, file.get());
  if (std::ferror(file.get())) {
    const std::string reason = std::strerror(errno);
    HugePageAllocator<char>().deallocate(bytes, capacity);
    stop_file_unreadable(path, reason);
  }
}

FileText::~FileText() { HugePageAllocator<char>().deallocate(bytes, capacity); }

}  // namespace dendrokit
