#include "core/text/mapped_text.h"

#include "core/common/refusals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dendrokit {

namespace {

// Pages are let go in steps of this many bytes: one call per step, not per
// tree.
constexpr std::size_t release_step = std::size_t(8) << 20;

// Closes the file when the constructor leaves, refused or not: the mapping
// outlives it.
struct FileDescriptor {
  const int number;
  ~FileDescriptor() {
    if (number >= 0) close(number);
  }
};

}  // namespace

MappedText::MappedText(const std::string& path) {
  const FileDescriptor file{open(path.c_str(), O_RDONLY)};
  if (file.number < 0) stop_file_unreadable(path, std::strerror(errno));
  struct stat status;
  if (fstat(file.number, &status) != 0) stop_file_unreadable(path, std::strerror(errno));
  length = static_cast<std::size_t>(status.st_size);
  if (length > 0) {
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file.number, 0);
    if (mapped == MAP_FAILED) stop_file_unreadable(path, std::strerror(errno));
    bytes = static_cast<const char*>(mapped);
    madvise(mapped, length, MADV_SEQUENTIAL);
  }
}

MappedText::~MappedText() {
  if (bytes != nullptr) munmap(const_cast<char*>(bytes), length);
}

void MappedText::release_before(const char* at) {
  if (bytes == nullptr) return;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t end = static_cast<std::size_t>(at - bytes) / page * page;
  if (end < released + release_step) return;
  // Clean pages of a private mapping: let go, they are read again from the
  // file if touched.
  madvise(const_cast<char*>(bytes) + released, end - released, MADV_DONTNEED);
  released = end;
}

}  // namespace dendrokit
