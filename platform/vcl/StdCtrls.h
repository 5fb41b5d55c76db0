#pragma once
// The label and the push button.

#include "vcl/Button.h"
#include "vcl/Label.h"
