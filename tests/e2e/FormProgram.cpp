// The end-to-end tests' program: a small form from a test layout, a picture with two hot areas over it, run
// modally the way the launcher runs its window. The second area does what the launcher's copy does to the
// screen: busy pointer, a progress window on top, and three seconds without a turn of any message loop; with
// E2E_BUSY_BOX set, it shows an error in the plain message box instead, as a failed copy does.

#include "HoverBevel.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StandardClasses.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

class TTestForm : public TForm {
  public:
    TImage* Image1 = nullptr;
    THoverBevel* HoverBevel1 = nullptr;
    THoverBevel* HoverBevel2 = nullptr;

    explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
        LoadLayout("TestForm", {Field("Image1", Image1), Field("HoverBevel1", HoverBevel1),
                                Field("HoverBevel2", HoverBevel2),
                                Method("HoverBevel1Click", this, &TTestForm::HoverBevel1Click),
                                Method("HoverBevel2Click", this, &TTestForm::HoverBevel2Click)});
    }
    void HoverBevel1Click(TObject*) {}
    void HoverBevel2Click(TObject*) {
        const TCursor Saved = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
        {
            std::unique_ptr<TForm> Progress(new TForm(this));
            Progress->SetBorderStyle(bsNone);
            Progress->SetFormStyle(fsStayOnTop);
            Progress->SetPosition(poScreenCenter);
            Progress->SetBounds(0, 0, 234, 49);
            Progress->Show();
            Progress->Update();
            if (std::getenv("E2E_BUSY_BOX"))
                ShowPlainMessage("Stream write error");
            else
                std::this_thread::sleep_for(std::chrono::seconds(3));
        }
        Repaint();
        Screen->SetCursor(Saved);
    }
};

int main() {
    return RunProgram([] {
        Application->Initialize(CreateBackend());
        RegisterStandardClasses();
        RegisterHoverBevel();
        std::unique_ptr<TTestForm> Form(new TTestForm(nullptr));
        Form->ShowModal();
    });
}
