/*
 * ErrorReportText shapes the message first, so VisibleText also escapes whatever that step leaves
 * in it.
 */
#include "shell/ErrorMessage.h"

#include "platform/text/ErrorText.h"

namespace telso::shell {

ErrorMessage ErrorMessageFor(std::string_view message, std::string_view fileName) {
  return {text::VisibleText(text::ErrorReportText(message)), text::ErrorPlaceLine(fileName)};
}

}  // namespace telso::shell
