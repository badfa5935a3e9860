/*
 * Builds both parts of a report; the detail lines are made from the raw message, not from its
 * reworked text.
 */
#include "core/shell/ErrorMessage.h"

#include "core/text/ErrorText.h"

namespace telso::shell {

ErrorMessage ErrorMessageFor(std::string_view message, std::string_view fileName, std::string_view cause) {
  return {text::VisibleText(text::ErrorReportText(message)),
          text::ErrorDetailLines(message, cause, fileName)};
}

}  // namespace telso::shell
