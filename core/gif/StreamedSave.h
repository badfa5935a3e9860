// The streamed save: the code stream of a one-frame image on its way to the
// file while the coder makes it.
//
// TGIFImage::SaveToFile saves through it when Suits says so: the save is
// handed to the coder as its code sink (LzwCodeSink, core/gif/Lzw.h). When the
// coder starts, the bytes before the code stream (which the frame's
// placement fixes before its codes are made) are written and a writer thread
// is started; after each row the coder hands it what it has completed, a
// piece at a time, and the writer writes what it has been handed and, half a
// megabyte at a time, syncs it to the device: the sync of the commit, which
// on a disk grows with the bytes not yet synced, then has only what came
// after the last of them left to wait for (docs/performance.md). When the
// coder ends, the writer is stopped; Finish writes the rest of the code
// stream and the bytes after it and commits the file. The writer reads only
// bytes the coder has finished with, from a stream that has room for the
// largest code stream of the picture and so never moves.
//
// Errors: those of graphics::AtomicFile (creating the file when the coder
// starts, writing on the writer thread: rethrown by Finish) and of the
// stream's own checks (TGIFImage::CheckBeforeFile, when the coder starts).
// A save destroyed before Finish has committed leaves no file behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "core/gif/GIFImage.h"
#include "core/gif/Lzw.h"
#include "core/graphics/AtomicFile.h"
#include "core/graphics/MemoryStream.h"

namespace telso::gif {

class StreamedSave final : public LzwCodeSink {
 public:
  // From this many pixels on a picture's code stream is written while it is
  // made: a smaller one takes less time to write than a thread to start.
  static constexpr std::int64_t kPixels = std::int64_t{1} << 19;
  // Bytes handed to the writer at once; it takes more at once when its
  // syncs take longer than the coder takes to make them.
  static constexpr std::size_t kPiece = std::size_t{64} << 10;
  // Bytes written from which the writer syncs them: a sync has a cost of
  // its own, and one that is still running when the coder ends is waited for.
  static constexpr std::size_t kSyncBytes = std::size_t{512} << 10;

  // A large frame still to be encoded, the image's only one, with nothing
  // around it that the bytes before its code stream would only be settled
  // for when it has been encoded (extensions, their control block, a
  // comment): working that out ahead would change the image when the coder
  // then fails.
  static bool Suits(TGIFImage& image);

  // path is referred to, not copied: it outlives the save.
  StreamedSave(TGIFImage& image, const std::filesystem::path& path) : image_(image), path_(path) {}
  // An unfinished file vanishes.
  ~StreamedSave() { Stop(); }
  StreamedSave(const StreamedSave&) = delete;
  StreamedSave& operator=(const StreamedSave&) = delete;

  // The coder's notices.
  void Started(const graphics::TMemoryStream& code) override;
  void Completed(const graphics::TMemoryStream& code) override;
  void Ended() noexcept override { Stop(); }

  // After the coder has ended: writes the rest and commits; false when
  // nothing was written this way, and the image is saved as usual.
  bool Finish();

 private:
  // Stops and waits for the writer.
  void Stop() noexcept;
  // The writer thread.
  void Write();

  TGIFImage& image_;
  const std::filesystem::path& path_;
  std::optional<graphics::AtomicFile> file_;
  graphics::TMemoryStream head_;                   // what was written before the code stream
  const graphics::TMemoryStream* code_ = nullptr;  // the code stream written
  const std::uint8_t* base_ = nullptr;             // its bytes, which never move
  std::size_t handedOn_ = 0;                       // coder: the size last handed on
  std::mutex mutex_;
  std::condition_variable ready_;
  std::size_t completed_ = 0;  // under mutex_: bytes the writer may write
  bool stopping_ = false;      // under mutex_
  std::thread writer_;
  std::size_t written_ = 0;   // writer: bytes written; read after it stopped
  std::exception_ptr error_;  // writer: why it stopped early
};

}  // namespace telso::gif
