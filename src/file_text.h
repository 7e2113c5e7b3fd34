#ifndef DENDROKIT_FILE_TEXT_H
#define DENDROKIT_FILE_TEXT_H

// The bytes of a plain file, read natively into memory of their own in one
// read: read_tree() hands the path of an uncompressed regular file here, so
// that no R raw vector holds its text (compressed files, pipes and
// connections still come as R's bytes). Without R.
#include <cstddef>
#include <memory>
#include <string>

namespace dendrokit {

class FileText {
public:
  // Refuses (stop_file_unreadable) a file that cannot be opened or read;
  // throws std::bad_alloc when its bytes do not fit in memory.
  explicit FileText(const std::string& path);
  const char* data() const { return bytes.get(); }
  std::size_t size() const { return length; }

private:
  std::unique_ptr<char[]> bytes;
  std::size_t length = 0;
};

}  // namespace dendrokit

#endif
