// The records opened in this run, newest first, for reopening them from the
// window menu as Data would. The program keeps nothing between runs, so the
// list starts empty every time. A record opened again moves to the top; a
// record that failed to open is not listed. Paths are UTF-8, compared as
// the window spells them (a clean absolute path).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace telso::shell {

inline constexpr std::string_view kRecentRecordsCaption = "Недавние записи";

struct RecentRecord {
  std::string path;
  std::string tag;  // RecordTag, UTF-8
  friend bool operator==(const RecentRecord&, const RecentRecord&) = default;
};

class RecentRecords {
 public:
  static constexpr std::size_t kLongest = 8;

  void Opened(std::string path, std::string tag);
  const std::vector<RecentRecord>& Records() const { return records_; }

 private:
  std::vector<RecentRecord> records_;
};

// A menu item's text: its number (1 to 9 an access key), the tag and the
// file's name, e.g. "&1 OC-0001 — a.txt". Access key markers in the tag or
// the name are doubled so that they show.
std::string RecentRecordCaption(std::size_t index, const RecentRecord& record);

}  // namespace telso::shell
