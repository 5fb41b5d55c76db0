#pragma once
// The reader of layout text:
//
//   object DEMOAutorunF: TDEMOAutorunF
//     Caption = 'DEMOAutorunF'
//     ClientWidth = 401
//     Font.Height = -11
//     Anchors = [akLeft, akTop]
//     object HoverBevel5: THoverBevel
//       Hint = 'Ukon'#232'it'
//     end
//   end
//
// Strings are 8-bit; 'it''s' holds a quote and #nnn writes the byte nnn, so the files stay ASCII.

#include "vcl/SysUtils.h"

#include <string>
#include <string_view>
#include <vector>

struct TLayoutValue {
    enum TKind { Integer, Identifier, String, Set };
    TKind Kind = Integer;
    long long Int = 0;              // Integer
    std::string Text;               // Identifier (True, False, bsNone, FormCreate, ...) or String (bytes)
    std::vector<std::string> Items; // Set: its identifiers
};

struct TLayoutProperty {
    std::string Name; // may be dotted: Font.Height
    TLayoutValue Value;
    int Line = 0;
};

struct TLayoutObject {
    std::string Name, ClassName;
    int Line = 0;
    std::vector<TLayoutProperty> Properties;
    std::vector<TLayoutObject> Children;
};

// An error in a layout; its message names the source, the line and the word: "InitForm, line 7: ...".
class ELayoutError : public Exception {
    using Exception::Exception;
};

// Parses one layout. SourceName is used in error messages.
TLayoutObject ParseLayout(std::string_view Text, std::string_view SourceName);
