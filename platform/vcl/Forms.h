#pragma once
// The form, the application and the screen together, as a program's units include them.

#include "vcl/Application.h"
#include "vcl/Form.h"
#include "vcl/Screen.h"
