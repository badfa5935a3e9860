// The main window's states: which commands are enabled and what the client
// area shows.
//
// Data and Save start disabled and the work panel hidden, with the start
// hint in their place. Only the About box's OK enables Data (and with it the
// overview and the stepping through its files); the first Data command that
// completes enables Save (Analysis, Chart, the protocol and printing) and
// shows the work panel. Nothing disables a command again, and a Data command
// that fails changes nothing.
#pragma once

#include "core/shell/WindowPlacement.h"

namespace telso::shell {

struct CommandStates {
  bool data = false;       // the Data command
  bool overview = false;   // the overview, its stepping and the recent records
  bool save = false;       // Save and every item under it
  bool workPanel = false;  // the chart and the report shown
  bool startHint = true;   // the hint on how to start, while Data is disabled
  friend bool operator==(const CommandStates&, const CommandStates&) = default;
};

class WindowState {
 public:
  // The About box's OK (again and again: only the first changes anything).
  void AboutConfirmed() { aboutConfirmed_ = true; }
  // A Data command (or an opening from the overview) applied a record.
  void RecordApplied() { recordApplied_ = true; }

  CommandStates States() const;

 private:
  bool aboutConfirmed_ = false;
  bool recordApplied_ = false;
};

// The window commands of the window menu that apply now.
struct WindowCommands {
  bool restore = false;
  bool minimize = true;
  bool maximize = true;
  friend bool operator==(const WindowCommands&, const WindowCommands&) = default;
};
WindowCommands WindowCommandsFor(bool maximised, bool minimised);

// Whether the window is maximised as the user sees it: its state says so
// and its frame covers the free area of its screen. Where no window manager
// carries the state out, the state alone says nothing.
bool IsShownMaximised(bool stateMaximised, const ScreenRect& frame, const ScreenRect& available);

}  // namespace telso::shell
