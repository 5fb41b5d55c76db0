#pragma once
// The progress bar.

#include "vcl/ProgressBar.h"
