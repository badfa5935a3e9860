// Reads GIF bytes with giflib, an independent decoder, for the fuzzers'
// checks: the first frame's size and its pixels as platform colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace telso::fuzzing {

struct DecodedGif {
  std::string error;  // empty when giflib read the whole stream
  int frames = 0;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00BBGGRR, top row first
};

DecodedGif DecodeFirstFrame(std::span<const std::uint8_t> bytes);

// Stops the run (as a crash, so the fuzzer keeps the input) when not met.
void Check(bool condition, const char* what);

}  // namespace telso::fuzzing
