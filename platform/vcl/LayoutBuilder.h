#pragma once
// Builds a form's objects from its parsed layout.

#include "vcl/ClassRegistry.h"
#include "vcl/Controls.h"
#include "vcl/LayoutParser.h"

#include <string_view>

// Sets Root's own properties from RootProperties, creates the children through the class registry (owned by
// Root), assigns the published fields and binds the events to the published handlers. Raises ELayoutError
// naming the line for anything it does not know, and one naming a published field the layout lacks.
void BindLayout(TWinControl& Root, const TLayoutObject& Layout, std::string_view SourceName,
                const TPropertyTable& RootProperties, const TPublishedTable& Published);
