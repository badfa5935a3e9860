// The windows' common part reaching into a toolkit and a shell.
#pragma once

#include <QWidget>
#include "core/analysis/Overview.h"
#include "qt/export/FileDialogs.h"
