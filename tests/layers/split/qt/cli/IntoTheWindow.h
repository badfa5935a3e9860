// The Qt part of the tool using the window.
#pragma once

#include "app/TForm1.h"
