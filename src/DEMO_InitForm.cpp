/*
 * Loads the layout first, because the label and bar it then sets up are null until that fills
 * them.
 */
#include "DEMO_InitForm.h"

#include "DEMO_Texts.h"

TInitForm::TInitForm(TComponent* AOwner, int Max) : TForm(AOwner) {
    LoadLayout("InitForm",
               {Field("Panel1", Panel1), Field("Label1", Label1), Field("ProgressBar1", ProgressBar1)});
    Label1->SetCaption(Texts::Initializing);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(Max);
    ProgressBar1->SetPosition(0);
}
