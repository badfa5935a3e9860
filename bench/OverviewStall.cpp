// How long the overview window holds up the window's thread while it reads
// a large Data folder: a timer ticks every 2 ms on that thread and the
// longest gap between two ticks is the longest stall. Prints it, the number
// of stalls above 50 ms, the time until the rows were read, the same for the
// second after the window is closed, and how long destroying it took.
//
// usage: telso-overview-stall [FILES] (default 100000), under
// QT_QPA_PLATFORM=offscreen; the files (the sample records, in folders of
// 1000) are written into a temporary folder and removed afterwards.
#include "core/analysis/SampleRecords.h"
#include "qt/app/TOverviewForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kKey = "qjvxkzmwp";
constexpr int kTickMs = 2;
constexpr double kStallMs = 50;

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const int files = argc > 1 ? std::max(1, std::stoi(argv[1])) : 100000;
  QTemporaryDir temporary;
  const std::filesystem::path data = std::filesystem::path(temporary.path().toStdString()) / "Data";
  const std::vector<telso::analysis::SampleFile> samples = telso::analysis::MakeSampleResultFiles(kKey);
  for (int i = 0; i < files; ++i) {
    const std::filesystem::path folder = data / ("part" + std::to_string(i / 1000));
    if (i % 1000 == 0) std::filesystem::create_directories(folder);
    const auto& sample = samples[static_cast<std::size_t>(i) % samples.size()];
    std::ofstream(folder / ("r" + std::to_string(i) + ".txt"), std::ios::binary) << sample.bytes;
  }

  telso::app::TOverviewForm* overview =
      new telso::app::TOverviewForm({QString::fromStdString(data.string()), std::string(kKey), ','});
  QElapsedTimer clock;
  double lastTick = 0;
  double longest = 0;
  int stalls = 0;
  QTimer ticker;
  ticker.setInterval(kTickMs);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double gap = now - lastTick - kTickMs;
    longest = std::max(longest, gap);
    if (gap > kStallMs) ++stalls;
    lastTick = now;
  });
  double loadedAt = -1;
  double readingLongest = 0;
  int readingStalls = 0;
  QObject::connect(overview, &telso::app::TOverviewForm::loaded, [&] {
    if (loadedAt >= 0) return;
    loadedAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // Some more ticks after the last rows, then the window closes.
    QTimer::singleShot(500, [&] {
      readingLongest = longest;
      readingStalls = stalls;
      longest = 0;
      stalls = 0;
      overview->close();
    });
    // The window closed (hidden) a second ago: its watches are gone.
    QTimer::singleShot(1500, [&] {
      QElapsedTimer closing;
      closing.start();
      delete overview;
      std::printf(
          "files %d: read in %.0f ms, longest stall %.1f ms, stalls above %.0f ms: %d; "
          "after closing: longest stall %.1f ms, stalls above %.0f ms: %d; destroying the window %.2f ms\n",
          files, loadedAt, readingLongest, kStallMs, readingStalls, longest, kStallMs, stalls,
          static_cast<double>(closing.nsecsElapsed()) / 1e6);
      QApplication::quit();
    });
  });
  clock.start();
  ticker.start();
  overview->show();
  return QApplication::exec();
}
