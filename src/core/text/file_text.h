#ifndef DENDROKIT_FILE_TEXT_H
#define DENDROKIT_FILE_TEXT_H

// The bytes of a plain file, read natively into memory of their own in one
// read: read_tree() hands the path of an uncompressed regular file here, so
// that no R raw vector holds its text (compressed files, pipes and
// connections still come as R's bytes). Its memory lies on huge pages where
// Linux allows (huge_pages.h): fresh memory for a file of hundreds of
// megabytes then costs one page fault per 2 MB, not per 4 KB. Without R.
#include <cstddef>
#include <string>

namespace dendrokit {

class FileText {
public:
  // Refuses a file that cannot be opened or read (stop_file_unreadable),
  // and one whose bytes do not fit in memory (stop_text_too_large, with its
  // size).
  explicit FileText(const std::string& path);
  ~FileText();
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  const char* data() const { return bytes; }
  std::size_t size() const { return length; }

private:
  char* bytes = nullptr;
  std::size_t capacity = 0;
  std::size_t length = 0;
};

}  // namespace dendrokit

#endif
