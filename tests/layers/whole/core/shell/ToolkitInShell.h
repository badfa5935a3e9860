// The windows' common part reaching into a toolkit and a shell.
#pragma once

#include <QWidget>
#include "analysis/Overview.h"
#include "export/FileDialogs.h"
