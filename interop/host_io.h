#pragma once
// The files velmor-cal reads and writes for the user, by host path: read
// whole, written whole. "-" is standard input or output.
#include <string>
#include <string_view>

namespace interop {

// The file's bytes, or false with the reason. Only a regular file (or "-")
// is read: a directory or a FIFO is refused.
bool read_whole_file(const std::string& path, std::string& content, std::string& error);

// Writes a file piece by piece so that it holds either its old bytes or all
// of the new ones: a file of its own beside it, synced, then renamed over it
// by commit; an existing file keeps its permission bits. Left without a
// commit, the new bytes are removed. "-": standard output, every byte or an
// error. Each call false with the reason, after which nothing more is
// written.
class FileWriter {
 public:
  FileWriter() = default;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();
  bool open(const std::string& path, std::string& error);
  bool write(std::string_view bytes, std::string& error);
  bool commit(std::string& error);

 private:
  bool flush(std::string& error);
  int fd_ = -1;
  bool to_stdout_ = false;
  std::string target_, temp_, buffer_;
  unsigned mode_ = 0;
};

// The whole content through a FileWriter.
bool write_whole_file(const std::string& path, const std::string& content, std::string& error);

}  // namespace interop
