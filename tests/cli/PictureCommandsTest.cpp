// The gif and reduce commands of telso-oc-cli on BMP files of every kind the
// bitmap reads, against the library's own result for the same file loaded
// as a bitmap; and the inputs they refuse before reading pixels.
#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/gif/GifMessages.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/MemoryStream.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using telso::clitest::CliTest;
using telso::clitest::ReadAll;
namespace fs = std::filesystem;
namespace graphics = telso::graphics;
namespace gif = telso::gif;

struct BmpShape {
  const char* name;
  int width;
  int height;
  int bits;
  bool topDown = false;
  std::uint32_t coloursUsed = 0;  // palette entries in the file; 0: all
  bool bitfields = false;         // 16-bit 5-6-5 or 32-bit 8-8-8 masks
  bool garbagePadding = false;    // padding and unused bytes not zero
  std::size_t trailingBytes = 0;  // bytes after the last row
};

void PrintTo(const BmpShape& shape, std::ostream* os) { *os << shape.name; }

void PutLE(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A BMP file image with pseudo-random palette and pixels.
std::vector<std::uint8_t> MakeBmp(const BmpShape& shape) {
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(shape.width * 31 + shape.height * 7 + shape.bits);
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  const std::size_t stride = ((static_cast<std::size_t>(shape.width) * shape.bits + 31) / 32) * 4;
  const std::size_t used = (static_cast<std::size_t>(shape.width) * shape.bits + 7) / 8;
  const std::uint32_t colours =
      shape.bits <= 8 ? (shape.coloursUsed != 0 ? shape.coloursUsed : 1u << shape.bits) : 0;
  const std::size_t masks = shape.bitfields ? 12 : 0;
  const std::size_t offBits = 14 + 40 + masks + 4 * colours;
  const std::size_t imageBytes = stride * static_cast<std::size_t>(shape.height);
  std::vector<std::uint8_t> out = {'B', 'M'};
  PutLE(out, offBits + imageBytes + shape.trailingBytes, 4);
  PutLE(out, 0, 4);
  PutLE(out, offBits, 4);
  PutLE(out, 40, 4);
  PutLE(out, static_cast<std::uint32_t>(shape.width), 4);
  PutLE(out, static_cast<std::uint32_t>(shape.topDown ? -shape.height : shape.height), 4);
  PutLE(out, 1, 2);
  PutLE(out, static_cast<std::uint64_t>(shape.bits), 2);
  PutLE(out, shape.bitfields ? 3 : 0, 4);
  PutLE(out, imageBytes, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 3780, 4);
  PutLE(out, shape.coloursUsed, 4);
  PutLE(out, 0, 4);
  if (shape.bitfields && shape.bits == 16) {
    PutLE(out, 0xF800, 4);
    PutLE(out, 0x07E0, 4);
    PutLE(out, 0x001F, 4);
  } else if (shape.bitfields) {
    PutLE(out, 0xFF0000, 4);
    PutLE(out, 0xFF00, 4);
    PutLE(out, 0xFF, 4);
  }
  for (std::uint32_t i = 0; i < 4 * colours; ++i) out.push_back(next());
  for (int y = 0; y < shape.height; ++y) {
    for (std::size_t i = 0; i < stride; ++i) {
      std::uint8_t byte = next();
      // Runs of one colour as well as noise.
      if (y % 3 == 1 && i >= 3) byte = out[out.size() - 3];
      if (i >= used && !shape.garbagePadding) byte = 0;
      if (shape.bits == 32 && i % 4 == 3 && !shape.garbagePadding) byte = 0;
      out.push_back(byte);
    }
  }
  for (std::size_t i = 0; i < shape.trailingBytes; ++i) out.push_back(next());
  return out;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

struct Method {
  const char* name;
  gif::TReductionMethod method;
};
const Method kMethods[] = {{"frequent", gif::rmFrequentColours}, {"grey", gif::rmGreyLevels},
                           {"boxsplit", gif::rmBoxSplit},        {"fixed7x8x4", gif::rmFixed7x8x4},
                           {"fixed6x6x6", gif::rmFixed6x6x6},    {"pattern", gif::rmChannelPattern}};

class PictureCommands : public CliTest, public ::testing::WithParamInterface<BmpShape> {};

// gif: the bytes a fresh GIF image of the loaded bitmap saves (a palette
// keeps its palette; other pictures are reduced by the method); reduce: the
// reduction's BMP file image of the loaded bitmap.
TEST_P(PictureCommands, WriteWhatTheLibraryMakesOfTheLoadedBitmap) {
  const std::vector<std::uint8_t> file = MakeBmp(GetParam());
  const fs::path in = dir_ / "in.bmp";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  graphics::TMemoryStream stream;
  stream.Write(file.data(), file.size());
  stream.SetPosition(0);
  graphics::TBitmap loaded;
  loaded.LoadFromStream(stream);

  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    gif::TGIFImage expected;
    expected.Assign(&loaded);
    const auto saved = gif::StandardReduction;
    if (m.method == gif::rmGreyLevels) {
      expected.FrameAt(0)->GrayFlag = true;
    } else {
      gif::StandardReduction = m.method;
    }
    const std::vector<std::uint8_t> gifBytes = expected.GifBytes();
    gif::StandardReduction = saved;
    const auto reduced = gif::ReduceBitmapColours(loaded, graphics::pf8bit, m.method);

    const Run gifRun = RunCli({"gif", "--method", m.name, in.string(), "-o", (dir_ / "out.gif").string()});
    ASSERT_EQ(gifRun.exitCode, 0) << gifRun.err;
    EXPECT_EQ(ReadAll(dir_ / "out.gif"), AsString(gifBytes));
    const Run reduceRun =
        RunCli({"reduce", "--method", m.name, in.string(), "-o", (dir_ / "out.bmp").string()});
    ASSERT_EQ(reduceRun.exitCode, 0) << reduceRun.err;
    EXPECT_EQ(ReadAll(dir_ / "out.bmp"), AsString(reduced->Vector()));
  }
  EXPECT_EQ(ReadAll(in), AsString(file));  // the input file is only read
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureCommands,
    ::testing::Values(BmpShape{"bits1_7x5", 7, 5, 1}, BmpShape{"bits4_short_palette_9x4", 9, 4, 4, false, 5},
                      BmpShape{"bits8_short_palette_top_down_6x5", 6, 5, 8, true, 7},
                      BmpShape{"bits8_garbage_padding_5x6", 5, 6, 8, false, 0, false, true},
                      BmpShape{"bits16_565_5x6", 5, 6, 16, false, 0, true},
                      BmpShape{"bits16_555_top_down_3x7", 3, 7, 16, true},
                      BmpShape{"bits24_garbage_padding_7x5", 7, 5, 24, false, 0, false, true},
                      BmpShape{"bits24_top_down_6x5", 6, 5, 24, true},
                      BmpShape{"bits24_trailing_bytes_1x1", 1, 1, 24, false, 0, false, false, 100},
                      BmpShape{"bits32_x_bytes_set_5x6", 5, 6, 32, false, 0, false, true},
                      BmpShape{"bits32_masks_top_down_7x3", 7, 3, 32, true, 0, true},
                      BmpShape{"bits24_many_colours_67x45", 67, 45, 24},
                      // Rows of over 2 MiB, which are mapped on a thread beside the reading.
                      BmpShape{"bits8_large_1500x1500", 1500, 1500, 8},
                      BmpShape{"bits24_large_top_down_900x900", 900, 900, 24, true}));

// A header and its palette, as the first bytes of a file that may be longer.
std::vector<std::uint8_t> HeaderOnly(int width, int height, int bits) {
  BmpShape shape{"header", width, 1, bits};
  std::vector<std::uint8_t> bytes = MakeBmp(shape);
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  bytes.resize(bytes.size() - stride);
  const std::uint32_t h = static_cast<std::uint32_t>(height);
  for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<std::uint8_t>(h >> (8 * i));
  return bytes;
}

// A file of `size` bytes that begins with `head` and is otherwise a hole.
void WriteSparse(const fs::path& path, const std::vector<std::uint8_t>& head, std::uintmax_t size) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  fs::resize_file(path, size);
}

TEST_F(CliTest, PictureInputsThatCannotBecomeAGifAreRefusedBeforeTheirPixels) {
  const std::string tooLarge = std::string(gif::kTooLargeMessage) + ".\n";
  // 100000 x 100000 at one bit: 1.25 GB of rows, none of them read.
  WriteSparse(dir_ / "wide.bmp", HeaderOnly(100000, 100000, 1), 62 + 12500ull * 100000);
  // One pixel too wide, with all its rows.
  WriteSparse(dir_ / "65536.bmp", HeaderOnly(65536, 1, 8), 1078 + 65536);
  // 24 bits beyond the 32-bit sizes of a reduction: 40000 x 20000, 2.4 GB.
  WriteSparse(dir_ / "deep.bmp", HeaderOnly(40000, 20000, 24), 54 + 120000ull * 20000);
  // A header promising more rows than the file holds.
  WriteSparse(dir_ / "short.bmp", HeaderOnly(3000, 3000, 24), 54 + 9000 * 100);
  ASSERT_EQ(::mkfifo((dir_ / "fifo.bmp").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.bmp");

  struct Case {
    fs::path input;
    std::string gifError;
    std::string reduceError;
  };
  const auto cannotOpen = [](const fs::path& p) { return "Cannot open file " + p.string() + ".\n"; };
  for (const Case& c : {
           Case{dir_ / "wide.bmp", tooLarge, tooLarge},
           Case{dir_ / "65536.bmp", tooLarge, tooLarge},
           Case{dir_ / "deep.bmp", "Out of memory.\n", "Out of memory.\n"},
           Case{dir_ / "short.bmp", "Bitmap image is not valid.\n", "Bitmap image is not valid.\n"},
           Case{dir_ / "fifo.bmp", cannotOpen(dir_ / "fifo.bmp"), cannotOpen(dir_ / "fifo.bmp")},
           Case{dir_ / "folder.bmp", cannotOpen(dir_ / "folder.bmp"), cannotOpen(dir_ / "folder.bmp")},
           Case{"/dev/zero", cannotOpen("/dev/zero"), cannotOpen("/dev/zero")},
           Case{dir_ / "missing.bmp", cannotOpen(dir_ / "missing.bmp"), cannotOpen(dir_ / "missing.bmp")},
       }) {
    SCOPED_TRACE(c.input.string());
    const Run gifRun = RunCli({"gif", c.input.string(), "-o", (dir_ / "out.gif").string()});
    EXPECT_EQ(gifRun.exitCode, 1);
    EXPECT_EQ(gifRun.err, c.gifError);
    const Run reduceRun = RunCli({"reduce", c.input.string(), "-o", (dir_ / "out.bmp").string()});
    EXPECT_EQ(reduceRun.exitCode, 1);
    EXPECT_EQ(reduceRun.err, c.reduceError);
  }
  EXPECT_FALSE(fs::exists(dir_ / "out.gif"));
  EXPECT_FALSE(fs::exists(dir_ / "out.bmp"));
}

// The largest side a GIF holds is accepted.
TEST_F(CliTest, APictureOf65535PixelsAcrossBecomesAGif) {
  BmpShape shape{"edge", 65535, 2, 8};
  const std::vector<std::uint8_t> file = MakeBmp(shape);
  std::ofstream(dir_ / "edge.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const Run run = RunCli({"gif", (dir_ / "edge.bmp").string(), "-o", (dir_ / "edge.gif").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string gifFile = ReadAll(dir_ / "edge.gif");
  ASSERT_GE(gifFile.size(), 10u);
  EXPECT_EQ(gifFile.substr(6, 4), std::string("\xFF\xFF\x02\x00", 4));
}

// A picture file cut short while gif or reduce reads it (the reads of its
// missing pages fault): the picture is refused as not valid and no output is
// left; a run that got to the end first wrote the whole picture. Never a
// signal. The file is cut once the run holds it open, a little later in each round,
// with the pixels of a palette picture (read where they lie by the coder)
// and of a true-colour one (reduced where they lie).
TEST_F(CliTest, PictureCutShortWhileReadIsRefused) {
  for (const BmpShape& shape : {BmpShape{"8-bit", 4096, 2048, 8}, BmpShape{"24-bit", 2048, 1024, 24}}) {
    const std::vector<std::uint8_t> bytes = MakeBmp(shape);
    const fs::path in = dir_ / "in.bmp";
    for (const char* command : {"gif", "reduce"}) {
      for (int round = 0; round < 4; ++round) {
        const fs::path out = dir_ / "out.pic";
        fs::remove(out);
        {
          std::ofstream file(in, std::ios::binary | std::ios::trunc);
          file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::vector<std::string> words = {TELSO_CLI_PATH, command, in.string(), "-o", out.string()};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const std::string errFile = (dir_ / "err").string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          if (err < 0 || ::dup2(err, 2) < 0) ::_exit(126);
          ::execv(TELSO_CLI_PATH, argv.data());
          ::_exit(127);
        }
        const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
        for (bool open = false; !open && ::waitpid(child, nullptr, WNOHANG | WNOWAIT) == 0;) {
          std::error_code ec;
          for (const auto& fd : fs::directory_iterator(fds, ec)) {
            std::error_code linkError;
            if (fs::read_symlink(fd.path(), linkError) == in) open = true;
          }
        }
        // Later in each round; the headers and a few rows stay.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * round * 3));
        ASSERT_EQ(::truncate(in.c_str(), 2048 + 8 * 4096), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string what = std::string(command) + " " + shape.name + " round " + std::to_string(round);
        ASSERT_TRUE(WIFEXITED(status)) << what << ": signal " << WTERMSIG(status);
        if (WEXITSTATUS(status) == 0) {
          EXPECT_TRUE(fs::exists(out)) << what;
          continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 1) << what;
        EXPECT_EQ(ReadAll(errFile).substr(0, 27), "Bitmap image is not valid.\n") << what;
        EXPECT_FALSE(fs::exists(out)) << what;
      }
    }
  }
}

}  // namespace
