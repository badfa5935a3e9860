// Where a window of the program first appears: over the middle of the
// window it belongs to, but always whole on that window's screen (a window
// partly off the screen cannot be reached where no window manager moves
// it), and never larger than nine tenths of the screen.
#pragma once

namespace telso::shell {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// `over`: the frame of the window it belongs to; `screen`: the available
// area of its screen; width and height: the new window's frame size.
ScreenRect PlacedOver(const ScreenRect& over, const ScreenRect& screen, int width, int height);

}  // namespace telso::shell
