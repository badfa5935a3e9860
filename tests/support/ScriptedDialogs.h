// File dialogs for tests: each dialog takes the next answer of a script (a
// chosen path, or nullopt for Cancel; Cancel too once the script is used up)
// and records the state it was shown with.
#pragma once

#include "qt/export/FileDialogs.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace telso::exporting::test_support {

class ScriptedDialogs : public FileDialogs {
 public:
  std::deque<std::optional<QString>> answers;
  std::vector<FileDialogState> shown;

  std::optional<QString> GetOpenFileName(QWidget*, FileDialogState& state) override { return Answer(state); }
  std::optional<QString> GetSaveFileName(QWidget*, FileDialogState& state) override { return Answer(state); }

 private:
  std::optional<QString> Answer(FileDialogState& state) {
    shown.push_back(state);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    if (answer) state.fileName = *answer;
    return answer;
  }
};

}  // namespace telso::exporting::test_support
