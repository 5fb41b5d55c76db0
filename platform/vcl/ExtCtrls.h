#pragma once
// The bevel, the image and the panel.

#include "vcl/Bevel.h"
#include "vcl/Image.h"
#include "vcl/Panel.h"
