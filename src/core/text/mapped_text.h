#ifndef DENDROKIT_MAPPED_TEXT_H
#define DENDROKIT_MAPPED_TEXT_H

// The bytes of a plain file mapped into memory read-only, for a read that
// goes through them once from the start: the summaries of a sample read
// tree by tree from its files. Pages read are let go as the read moves on
// (release_before), so that the process holds a window of the file, not
// the file: a page let go and read again (a TRANSLATE table's labels, at
// the start) is read back from the file. Without R.
#include <cstddef>
#include <string>

namespace dendrokit {

class MappedText {
public:
  // Refuses a file that cannot be opened or mapped (stop_file_unreadable).
  explicit MappedText(const std::string& path);
  ~MappedText();
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;
  const char* data() const { return bytes; }
  std::size_t size() const { return length; }
  // Lets go of the whole pages before `at` (a byte of the text) that are
  // still held, once they are more than a few megabytes.
  void release_before(const char* at);

private:
  const char* bytes = nullptr;
  std::size_t length = 0;
  std::size_t released = 0;
};

}  // namespace dendrokit

#endif
