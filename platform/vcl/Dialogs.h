#pragma once
// The toolkit's own message box, for window systems without a native one.

#include "vcl/Button.h"
#include "vcl/Form.h"

// A dialog with the text, an optional stop icon and one OK button that is both the default (Enter) and the
// cancel (Esc) button.
class TMessageForm : public TForm {
  public:
    TMessageForm(const AnsiString& Text, const AnsiString& Caption, bool StopIcon);
    const AnsiString& Text() const { return FText; }
    const std::vector<AnsiString>& Lines() const { return FLines; } // as shown, wrapped to fit the screen
    bool StopIcon() const { return FStopIcon; }
    TButton* OkButton() const { return FButton; }

  protected:
    TWindowKind WindowKind() const override { return TWindowKind::Dialog; }
    void Paint(TCanvas& Canvas) override;
    void DoKey(unsigned KeyCode) override;
    void DescribeAccessible(std::vector<TAccessibleItem>& Items, std::vector<TControl*>& Controls) override;

  private:
    void OkClick(TObject* Sender);
    AnsiString FText;
    std::vector<AnsiString> FLines;
    bool FStopIcon;
    int FTextLeft = 0, FLineHeight = 0;
    TButton* FButton = nullptr;
};
