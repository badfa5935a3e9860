/*
 * Keeps the list of opened records free of repeated paths and writes their menu captions.
 */
#include "core/shell/RecentRecords.h"

#include "core/shell/ProposedFiles.h"

#include <algorithm>

namespace telso::shell {
namespace {

std::string Literal(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '&') shown += '&';
    shown += c;
  }
  return shown;
}

}  // namespace

void RecentRecords::Opened(std::string path, std::string tag) {
  // Erasing comes before the insertion, which moves the path away; the new entry also brings the
  // current tag.
  std::erase_if(records_, [&](const RecentRecord& record) { return record.path == path; });
  records_.insert(records_.begin(), RecentRecord{std::move(path), std::move(tag)});
  // The newest stands first, so the cut drops the oldest.
  if (records_.size() > kLongest) records_.resize(kLongest);
}

std::string RecentRecordCaption(std::size_t index, const RecentRecord& record) {
  const std::string number = std::to_string(index + 1);
  // Index 8 gives "&9", index 9 plain "10".
  const std::string prefix = index < 9 ? "&" + number : number;
  const std::string name = Literal(FileNameOf(record.path));
  if (record.tag.empty()) return prefix + " " + name;
  return prefix + " " + Literal(record.tag) + " — " + name;
}

}  // namespace telso::shell
