#pragma once
// The property tables of the toolkit's layout classes, for classes that extend them.

#include "vcl/Binding.h"

#include <initializer_list>

// The writers of the control properties with these names (Name, Tag, Left, Top, Width, Height, Cursor, Hint,
// Align, Anchors, Constraints, ParentShowHint, ShowHint, Visible, Enabled).
TPropertyTable ControlProperties(std::initializer_list<const char*> Names);
// TBevel's published properties.
TPropertyTable BevelProperties();
// The form's own settings, as the root object of a layout sets them.
const TPropertyTable& FormProperties();
// Registers TBevel, TImage, TPanel, TLabel, TProgressBar and TButton; the registry calls it once.
void RegisterStandardClasses();
// The writer of that name in a table; "Constraints" also takes "Constraints.MaxWidth" and the like.
const TPropertyDef* FindProperty(const TPropertyTable& Table, const std::string& Name);
