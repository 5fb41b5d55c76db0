/*
 * Turns a textual layout into a live form. The text is parsed whole into a tree; a binder then
 * sets the form's properties, creates the children depth first and ties each object to a published
 * field. Only a fully bound form is scaled to the screen and its controls told of the font.
 * OnCreate runs last, so its handler sees the scaled sizes.
 */
#include "vcl/Forms.h"

#include "vcl/LayoutClasses.h"
#include "vcl/Resources.h"

#include <cmath>
#include <set>

namespace {
[[noreturn]] void Fail(std::string_view Source, int Line, const std::string& What) {
    throw ELayoutError(std::string(Source) + ", line " + std::to_string(Line) + ": " + What);
}

class TLayoutBinder : public TLayoutContext {
  public:
    TLayoutBinder(TForm& Form, std::string_view Source, const TPublishedTable& Published)
        : FForm(Form), FSource(Source), FPublished(Published) {}

    // Knows no line, so it throws a plain Exception; when a property setter calls it,
    // SetProperties adds the property name and line.
    TNotifyEvent FindMethod(const std::string& Name) override {
        for (const TPublished& P : FPublished)
            if (P.IsMethod && P.Name == Name) return P.Handler;
        throw Exception("the form has no published handler " + Name);
    }

    void SetProperties(TComponent& C, const TPropertyTable& Table, const std::string& ClassName,
                       const std::vector<TLayoutProperty>& Properties) {
        for (const TLayoutProperty& P : Properties) {
            const TPropertyDef* D = FindProperty(Table, P.Name);
            if (!D) Fail(FSource, P.Line, "unknown property " + P.Name + " of " + ClassName);
            try {
                D->Set(C, P.Value, *this);
            } catch (const ELayoutError&) {
                // Passed on unchanged, or the handler below would put a second source and line in
                // front of the message.
                throw;
            } catch (const std::exception& E) {
                Fail(FSource, P.Line, P.Name + ": " + E.what());
            }
        }
    }

    void CreateChildren(const std::vector<TLayoutObject>& Objects, TWinControl& Parent) {
        for (const TLayoutObject& O : Objects) {
            const TLayoutClass* Class = FindLayoutClass(O.ClassName);
            if (!Class) Fail(FSource, O.Line, "unknown class " + O.ClassName);
            TComponent* C = Class->Create(&FForm);
            C->SetName(O.Name);
            auto* Control = dynamic_cast<TControl*>(C);
            if (Control) Control->SetParent(&Parent);
            // Bound before its properties and children, so a name without a field stops the load
            // here. A component that is no control gets no parent but is bound all the same.
            BindField(O, C);
            SetProperties(*C, Class->Properties, O.ClassName, O.Properties);
            if (!O.Children.empty()) {
                auto* Container = dynamic_cast<TWinControl*>(C);
                if (!Container)
                    Fail(FSource, O.Children.front().Line, O.ClassName + " cannot hold other controls");
                CreateChildren(O.Children, *Container);
            }
        }
    }

    void BindField(const TLayoutObject& O, TComponent* C) {
        for (const TPublished& P : FPublished)
            if (!P.IsMethod && P.Name == O.Name) {
                if (!P.AssignField(C))
                    Fail(FSource, O.Line, "the field " + O.Name + " of the form is not a " + O.ClassName);
                FBound.insert(O.Name);
                return;
            }
        Fail(FSource, O.Line, "the form has no published field " + O.Name);
    }

    // The reverse of BindField's check: a field without an object. It has to wait until the whole
    // tree is created.
    void CheckAllFieldsBound() const {
        for (const TPublished& P : FPublished)
            if (!P.IsMethod && !FBound.count(P.Name))
                throw ELayoutError(std::string(FSource) + ": the layout has no object " + P.Name);
    }

  private:
    TForm& FForm;
    std::string_view FSource;
    const TPublishedTable& FPublished;
    std::set<std::string> FBound;
};

// Windows' MulDiv: rounded half away from zero.
int MulDiv(int Number, int Numerator, int Denominator) {
    // The product is formed in double, so it cannot overflow int. Denominator must not be zero;
    // ScaleForResolution tests both of its divisors. For example, -11 * 120 / 96 = -13.75 gives
    // -14.
    return static_cast<int>(std::lround(static_cast<double>(Number) * Numerator / Denominator));
}

void ScaleChildren(TWinControl& W, int M, int D) {
    for (int I = 0; I < W.ControlCount(); ++I) {
        TControl* C = W.Controls(I);
        // Edges are scaled, not sizes, so that controls that touched still touch. At 16/13, left
        // 10 and width 15 give edges 12 and 31, so width 19; scaling the width alone gives 18 and
        // a gap before a neighbour moved from 25 to 31.
        const int L = MulDiv(C->Left(), M, D), T = MulDiv(C->Top(), M, D);
        const int R = MulDiv(C->Left() + C->Width(), M, D), B = MulDiv(C->Top() + C->Height(), M, D);
        C->SetBounds(L, T, R - L, B - T);
        if (auto* Inner = dynamic_cast<TWinControl*>(C)) ScaleChildren(*Inner, M, D);
    }
}

void NotifyFontChanged(TWinControl& W) {
    for (int I = 0; I < W.ControlCount(); ++I) {
        W.Controls(I)->FontChanged();
        if (auto* Inner = dynamic_cast<TWinControl*>(W.Controls(I))) NotifyFontChanged(*Inner);
    }
}
} // namespace

void TForm::LoadLayout(std::string_view ResourceName, const TPublishedTable& Published) {
    const auto Bytes = Resources::Find(ResourceName);
    if (Bytes.empty())
        throw ELayoutError("The layout " + std::string(ResourceName) + " is not in the program");
    LoadLayoutText(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), ResourceName,
                   Published);
}

void TForm::LoadLayoutText(std::string_view Text, std::string_view SourceName,
                           const TPublishedTable& Published) {
    const TLayoutObject Root = ParseLayout(Text, SourceName);
    TLayoutBinder Binder(*this, SourceName, Published);
    SetName(Root.Name);
    Binder.SetProperties(*this, FormProperties(), Root.ClassName, Root.Properties);
    Binder.CreateChildren(Root.Children, *this);
    Binder.CheckAllFieldsBound();
    ScaleForResolution();
    NotifyFontChanged(*this);
    try {
        OnCreate(this);
    } catch (const std::exception& E) {
        Application->HandleException(E);
    }
}

// The layout is made for its own resolution: the font follows the screen's, and when the font's text height
// then differs, the client size and every child's edges follow the text height.
void TForm::ScaleForResolution() {
    const int ScreenPpi = Screen->PixelsPerInch();
    if (ScreenPpi == FPixelsPerInch || FPixelsPerInch <= 0) return;
    FFont.Face.Height = MulDiv(FFont.Face.Height, ScreenPpi, FPixelsPerInch);
    const int NewTextHeight = Backend().MeasureText(FFont.Face, "0").cy;
    // Sizes follow the measured text, not the resolution ratio: from text height 13 to 16, a width
    // of 400 becomes 492. An unchanged text height leaves all bounds alone.
    if (NewTextHeight != FTextHeight && FTextHeight > 0) {
        SetBounds(Left(), Top(), MulDiv(Width(), NewTextHeight, FTextHeight),
                  MulDiv(Height(), NewTextHeight, FTextHeight));
        ScaleChildren(*this, NewTextHeight, FTextHeight);
        Realign();
        FTextHeight = NewTextHeight;
    }
    // Recorded so that another call at the same resolution returns early instead of scaling twice.
    FPixelsPerInch = ScreenPpi;
}
