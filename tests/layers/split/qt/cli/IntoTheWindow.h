// The Qt part of the tool using the window.
#pragma once

#include "qt/app/TForm1.h"
