#pragma once
// The toolkit's own layout classes.

// Registers TBevel, TImage, TPanel, TLabel, TProgressBar and TButton for the layout reader: a program calls
// it before it loads its first layout.
void RegisterStandardClasses();
