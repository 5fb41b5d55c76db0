// Layout text, as the reader meets it: parsed, and when it parses, bound into a form on the headless window
// system with the launcher's classes, fields and handlers. Any error must be an Exception with a message; no
// crash, no leak, no hang.

#include "HoverBevel.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/LayoutParser.h"
#include "vcl/StandardClasses.h"
#include "vcl/StdCtrls.h"
#include "vcl/backend/headless/Headless.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

void Names(const TLayoutObject& Object, std::set<std::string>& Found) {
    for (const TLayoutObject& Child : Object.Children) {
        Found.insert(Child.Name);
        Names(Child, Found);
    }
}

// A form with the published fields and handlers of both launcher windows. A field is published only when the
// layout declares an object of that name, so that a layout of either window binds whole, to the end.
class TFuzzForm : public TForm {
  public:
    TImage* Image1 = nullptr;
    THoverBevel *HoverBevel0 = nullptr, *HoverBevel1 = nullptr, *HoverBevel5 = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;

    TFuzzForm(std::string_view Text, const TLayoutObject& Parsed) : TForm(nullptr) {
        TPublishedTable Published = {Method("HoverBevel0Click", this, &TFuzzForm::Handler),
                                     Method("HoverBevel1Click", this, &TFuzzForm::Handler),
                                     Method("HoverBevel5Click", this, &TFuzzForm::Handler),
                                     Method("FormCreate", this, &TFuzzForm::Handler)};
        std::set<std::string> Declared;
        Names(Parsed, Declared);
        auto Publish = [&](const char* Name, auto*& Ref) {
            if (Declared.count(Name)) Published.push_back(Field(Name, Ref));
        };
        Publish("Image1", Image1);
        Publish("HoverBevel0", HoverBevel0);
        Publish("HoverBevel1", HoverBevel1);
        Publish("HoverBevel5", HoverBevel5);
        Publish("Panel1", Panel1);
        Publish("Label1", Label1);
        Publish("ProgressBar1", ProgressBar1);
        LoadLayoutText(Text, "Fuzz", Published);
    }
    void Handler(TObject*) {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Application->Initialize(std::make_unique<THeadlessBackend>());
    RegisterStandardClasses();
    RegisterHoverBevel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    TLayoutObject Parsed;
    try {
        Parsed = ParseLayout(Text, "Fuzz");
    } catch (const Exception&) {
        return 0;
    }
    try {
        TFuzzForm Form(Text, Parsed);
    } catch (const Exception&) {
    }
    return 0;
}
