// The core part of a split tool reaching for Qt and for its Qt part.
#pragma once

#include "core/analysis/ResultFile.h"
#include "qt/cli/QtPicture.h"

#include <QString>
#include <string>
