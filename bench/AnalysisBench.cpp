// Decoding and analysing result records: a typical record, and a text at the
// memo capacity (the most a result file can make the program decode).
#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::string_view kKey = "qjvxkzmwp";

void BM_DecodeAndAnalyseSample(benchmark::State& state) {
  const std::string bytes = telso::analysis::MakeSampleResultFiles(kKey).front().bytes;
  for (auto _ : state) {
    const std::string plain = telso::analysis::DecodeResultBytes(bytes, kKey);
    benchmark::DoNotOptimize(telso::analysis::AnalyseRecord(plain, ','));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeAndAnalyseSample);

// A sample record followed by filler lines almost up to the memo capacity, with
// lone line breaks that loading has to expand.
void BM_DecodeAndAnalyseFullMemo(benchmark::State& state) {
  std::string plain = telso::analysis::MakeSampleResultFiles(kKey).front().plain;
  const std::string filler = "FILLER LINE AFTER THE RECORD 0123456789\r\n";
  while (plain.size() + filler.size() + 64 < telso::analysis::kMemoCapacity) plain += filler;
  std::string bytes = telso::analysis::ScrambleText(plain, kKey);
  for (std::size_t p = bytes.size() - 1000; p < bytes.size(); p += 100) bytes[p] = '\n';
  for (auto _ : state) {
    const std::string text = telso::analysis::DecodeResultBytes(bytes, kKey);
    benchmark::DoNotOptimize(telso::analysis::AnalyseRecord(text, ','));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeAndAnalyseFullMemo)->Unit(benchmark::kMillisecond);

}  // namespace
