// The end-to-end tests' program: a small form from a test layout, a picture with one hot area over it, run
// modally the way the launcher runs its window.

#include "HoverBevel.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <memory>

class TTestForm : public TForm {
  public:
    TImage* Image1 = nullptr;
    THoverBevel* HoverBevel1 = nullptr;

    explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
        LoadLayout("TestForm", {Field("Image1", Image1), Field("HoverBevel1", HoverBevel1),
                                Method("HoverBevel1Click", this, &TTestForm::HoverBevel1Click)});
    }
    void HoverBevel1Click(TObject*) {}
};

int main() {
    return RunProgram([] {
        Application->Initialize();
        std::unique_ptr<TTestForm> Form(new TTestForm(nullptr));
        Form->ShowModal();
    });
}
