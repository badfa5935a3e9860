/*
 * Two flags alone decide the command states; startHint is the exact opposite of data and overview.
 */
#include "shell/WindowState.h"

namespace telso::shell {

CommandStates WindowState::States() const {
  CommandStates states;
  states.data = aboutConfirmed_;
  states.overview = aboutConfirmed_;
  states.save = recordApplied_;
  states.workPanel = recordApplied_;
  states.startHint = !aboutConfirmed_;
  return states;
}

}  // namespace telso::shell
