#pragma once
// The files velmor-cal reads and writes for the user, by host path: read
// whole, written whole. "-" is standard input or output.
#include <string>

namespace interop {

// The file's bytes, or false with the reason. Only a regular file (or "-")
// is read: a directory or a FIFO is refused.
bool read_whole_file(const std::string& path, std::string& content, std::string& error);

// Writes content so that the file holds either its old bytes or all of the
// new ones: a file of its own beside it, synced, then renamed over it; an
// existing file keeps its permission bits. "-": standard output, every
// byte or an error. False with the reason.
bool write_whole_file(const std::string& path, const std::string& content, std::string& error);

}  // namespace interop
