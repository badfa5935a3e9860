// The commands telso-oc-cli-qt adds to those of telso-oc-cli, by their
// one-line usage (the name is its first word). They are registered in
// qt/cli/; telso-oc-cli, built without them, lists them in its usage all
// the same and hands their runs over to the Qt half (QtPart.h), saying why
// when it cannot.
#pragma once

#include <array>
#include <string_view>

namespace telso::cli {

inline constexpr std::string_view kBatchUsage =
    "batch [--key KEY] [--decimal-separator SEP] [--jobs N] [--csv OUT.csv] [--pdf] [--pdf-book BOOK.pdf] "
    "-o OUTDIR PATH...";
inline constexpr std::string_view kChartUsage =
    "chart [--key KEY] [--decimal-separator SEP] [--size WxH] FILE -o OUT.gif";
inline constexpr std::string_view kProtocolUsage =
    "protocol [--key KEY] [--decimal-separator SEP] FILE -o OUT.pdf";

inline constexpr std::array kQtCommandUsages = {kBatchUsage, kChartUsage, kProtocolUsage};

// The command's name: its usage up to the first space.
constexpr std::string_view UsageName(std::string_view usage) { return usage.substr(0, usage.find(' ')); }

constexpr bool IsQtCommand(std::string_view name) {
  for (const std::string_view usage : kQtCommandUsages) {
    if (UsageName(usage) == name) return true;
  }
  return false;
}

}  // namespace telso::cli
