/*
 * Ends a message with a full stop by byte order: "Failed" gains one, "Failed!" does not.
 */
#include "platform/text/ErrorText.h"

namespace telso::text {

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text.push_back('.');
  }
  return text;
}

}  // namespace telso::text
