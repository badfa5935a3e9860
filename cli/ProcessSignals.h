// The signals a command-line run sets aside before it starts.
//
// A write to a pipe nobody reads any more (`batch ... 2>&1 | head -1`) and a
// write past the file-size limit (`ulimit -f`) would end the process by a
// signal, part way through its outputs. Ignored, they make the write fail
// instead (EPIPE, EFBIG): a failed write of a file is reported as "Stream
// write error" and leaves nothing behind, and lines on a stream nobody
// reads are no reason to stop writing the files.
#pragma once

#ifndef _WIN32
#include <csignal>
#endif

namespace telso::cli {

inline void IgnoreWriteSignals() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace telso::cli
