#include "vcl/StandardClasses.h"

#include "vcl/Bevel.h"
#include "vcl/Button.h"
#include "vcl/Image.h"
#include "vcl/Label.h"
#include "vcl/Panel.h"
#include "vcl/ProgressBar.h"

void RegisterStandardClasses() {
    RegisterLayoutClass<TBevel>("TBevel", BevelProperties());
    RegisterLayoutClass<TImage>("TImage", ImageProperties());
    RegisterLayoutClass<TPanel>("TPanel", PanelProperties());
    RegisterLayoutClass<TLabel>("TLabel", LabelProperties());
    RegisterLayoutClass<TProgressBar>("TProgressBar", ProgressBarProperties());
    RegisterLayoutClass<TButton>("TButton", ButtonProperties());
}
