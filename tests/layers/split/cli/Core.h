// The core part of a split tool reaching for Qt and for its Qt part.
#pragma once

#include "analysis/ResultFile.h"
#include "cli/qt/QtPicture.h"

#include <QString>
#include <string>
