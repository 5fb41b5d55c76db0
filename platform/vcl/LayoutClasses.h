#pragma once
// The property tables of the toolkit's layout classes, for classes that extend them.

#include "vcl/Binding.h"

#include <initializer_list>

// The writers of the control properties with these names (Name, Tag, Left, Top, Width, Height, Cursor, Hint,
// Align, Anchors, Constraints, ParentShowHint, ShowHint, Visible, Enabled).
TPropertyTable ControlProperties(std::initializer_list<const char*> Names);
// TBevel's published properties.
TPropertyTable BevelProperties();
// The colour of a container; a property that is read and not kept.
TPropertyDef ColorProperty();
TPropertyDef IgnoredProperty(const char* Name);
// Registers TBevel, TImage, TPanel, TLabel, TProgressBar and TButton for the layout reader: a program calls
// it before it loads its first layout.
void RegisterStandardClasses();
// The writer of that name in a table; "Constraints" also takes "Constraints.MaxWidth" and the like.
const TPropertyDef* FindProperty(const TPropertyTable& Table, const std::string& Name);
