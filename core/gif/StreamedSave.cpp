/*
 * Two threads share one growing buffer: the coder's thread publishes a byte count under mutex_,
 * and the writer thread writes up to that count from base_. Started completes its setup before the
 * writer exists. The writer's results, written_ and error_, are read after the join in Stop, and
 * Finish continues from written_.
 */
#include "core/gif/StreamedSave.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <utility>

namespace telso::gif {

using graphics::TMemoryStream;

bool StreamedSave::Suits(TGIFImage& image) {
  if (image.FrameList.size() != 1 || !image.ScreenData->CommentLines.Empty()) return false;
  const TGIFFrame& frame = *image.FrameList.front();
  const auto& code = frame.ItemData->CodeStream;
  if ((code && code->Size() != 0) || !frame.FrameBitmap) return false;
  if ((frame.ExtensionList && !frame.ExtensionList->empty()) || frame.DelayMs != 0 ||
      frame.KeyColor != graphics::clNone || frame.DisposalCode != 0)
    return false;
  return std::int64_t{frame.FrameBitmap->Width()} * frame.FrameBitmap->Height() >= kPixels;
}

void StreamedSave::Stop() noexcept {
  // Ended, Finish and the destructor all come here; once joined, the thread is no longer joinable
  // and further calls do nothing.
  if (!writer_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  writer_.join();
}

bool StreamedSave::Finish() {
  Stop();
  if (!file_) return false;
  if (error_) std::rethrow_exception(error_);
  const TMemoryStream* code =
      image_.FrameList.size() == 1 ? image_.FrameList.front()->ItemData->CodeStream.get() : nullptr;
  auto [head, tail] = image_.Surroundings();
  // A progress notice can run other code during coding, so both the stream's identity and the
  // bytes already written before it are compared again.
  if (code != code_ || !std::ranges::equal(head.Bytes(), head_.Bytes())) {
    // The image changed while it was coded: the file is made anew.
    file_.reset();
    return false;
  }
  // Without a writer thread written_ is still 0, and this writes the whole stream.
  file_->Write(code->Bytes().subspan(written_));
  file_->Write(tail.Bytes());
  file_->Commit();
  return true;
}

void StreamedSave::Started(const TMemoryStream& code) {
  if (file_ || image_.FrameList.size() != 1) return;
  const TGIFFrame& frame = *image_.FrameList.front();
  if (frame.ItemData->CodeStream.get() != &code) return;
  const auto pixels = static_cast<std::size_t>(frame.ItemData->PixelWidth) *
                      static_cast<std::size_t>(frame.ItemData->PixelHeight);
  // The stream began empty (see Suits): it never grows past the coder's
  // largest output, its size byte included.
  if (code.Capacity() < LzwLargestOutput(pixels)) return;
  // Checked before the file is created, so a failure here leaves file_ empty.
  image_.CheckBeforeFile();
  auto [head, tail] = image_.Surroundings();
  file_.emplace(path_);
  file_->Write(head.Bytes());
  head_ = std::move(head);
  code_ = &code;
  base_ = code.Memory();
  try {
    writer_ = std::thread([this] { Write(); });
  } catch (const std::system_error&) {
    // Without a thread the whole code stream is written at the end.
  }
}

void StreamedSave::Completed(const TMemoryStream& code) {
  if (&code != code_ || !writer_.joinable()) return;
  const std::size_t size = code.Size();
  // Rows accumulate until 65536 new bytes exist: at 60000 nothing is handed on, at 70000 all 70000
  // are. A shorter remainder is left to Finish.
  if (size - handedOn_ < kPiece) return;
  handedOn_ = size;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    completed_ = size;
  }
  ready_.notify_one();
}

void StreamedSave::Write() {
  std::size_t done = 0;
  std::size_t synced = 0;
  for (;;) {
    std::size_t to = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || completed_ > done; });
      // Stopping wins over bytes still waiting, which Finish then writes.
      if (stopping_) break;
      to = completed_;
    }
    try {
      file_->Write(std::span<const std::uint8_t>(base_ + done, to - done));
      done = to;
      if (done - synced >= kSyncBytes) {
        file_->SyncWritten();
        synced = done;
      }
    } catch (...) {
      // An exception leaving the thread function would terminate the program, so it is kept for
      // Finish to rethrow.
      error_ = std::current_exception();
      break;
    }
  }
  written_ = done;
}

}  // namespace telso::gif
