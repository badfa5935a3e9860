/*
 * Derives command availability and the maximised look from a few flags and rectangles, keeping no
 * derived state.
 */
#include "core/shell/WindowState.h"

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

WindowCommands WindowCommandsFor(bool maximised, bool minimised) {
  // In the order restore, minimize, maximize: a window both maximised and minimised offers only
  // restore.
  return {maximised || minimised, !minimised, !maximised};
}

bool IsShownMaximised(bool stateMaximised, const ScreenRect& frame, const ScreenRect& available) {
  // Inequalities, because a frame may reach beyond the free area and still cover it.
  return stateMaximised && frame.x <= available.x && frame.y <= available.y &&
         frame.x + frame.width >= available.x + available.width &&
         frame.y + frame.height >= available.y + available.height;
}

}  // namespace telso::shell
