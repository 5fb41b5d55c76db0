#include "vcl/LayoutClasses.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <map>

namespace {
using V = const TLayoutValue&;

TPropertyDef Ignored(const char* Name) {
    return {Name, [](TComponent&, V, TLayoutContext&) {}};
}

const std::map<std::string, TPropertyDef>& CommonControlProperties() {
    static const std::map<std::string, TPropertyDef> M = [] {
        std::map<std::string, TPropertyDef> P;
        auto Add = [&P](TPropertyDef D) { P[D.Name] = std::move(D); };
        Add(Prop<TControl>("Name", [](TControl& C, V X) { C.SetName(LayoutString(X)); }));
        Add(Prop<TControl>("Tag",
                           [](TControl& C, V X) { C.SetTag(static_cast<std::int32_t>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Left", [](TControl& C, V X) { C.SetLeft(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Top", [](TControl& C, V X) { C.SetTop(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Width",
                           [](TControl& C, V X) { C.SetWidth(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Height",
                           [](TControl& C, V X) { C.SetHeight(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Cursor", [](TControl& C, V X) { C.SetCursor(LayoutCursor(X)); }));
        Add(Prop<TControl>("Hint", [](TControl& C, V X) { C.SetHint(LayoutString(X)); }));
        Add(Prop<TControl>("Align", [](TControl& C, V X) {
            C.SetAlign(static_cast<TAlign>(LayoutIdent(X, {{"alNone", alNone},
                                                           {"alTop", alTop},
                                                           {"alBottom", alBottom},
                                                           {"alLeft", alLeft},
                                                           {"alRight", alRight},
                                                           {"alClient", alClient}})));
        }));
        Add(Prop<TControl>("Anchors", [](TControl& C, V X) {
            if (X.Kind != TLayoutValue::Set) throw Exception("a set of anchors was expected");
            TAnchors A = 0;
            for (const std::string& Item : X.Items)
                A |= static_cast<TAnchors>(LayoutIdent(
                    {TLayoutValue::Identifier, 0, Item, {}},
                    {{"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}}));
            C.SetAnchors(A);
        }));
        // Size constraints are read and not enforced: no layout of ours resizes at run time.
        Add(Ignored("Constraints"));
        Add(Prop<TControl>("ParentShowHint",
                           [](TControl& C, V X) { C.SetParentShowHint(LayoutBoolean(X)); }));
        Add(Prop<TControl>("ShowHint", [](TControl& C, V X) { C.SetShowHint(LayoutBoolean(X)); }));
        Add(Prop<TControl>("Visible", [](TControl& C, V X) { C.SetVisible(LayoutBoolean(X)); }));
        Add(Prop<TControl>("Enabled", [](TControl& C, V X) { C.SetEnabled(LayoutBoolean(X)); }));
        Add(Ignored("TabOrder"));
        Add(Ignored("TabStop"));
        return P;
    }();
    return M;
}

TPropertyDef ColorProperty() {
    return Prop<TWinControl>("Color", [](TWinControl& C, V X) { C.SetColor(LayoutColor(X)); });
}
} // namespace

TPropertyTable ControlProperties(std::initializer_list<const char*> Names) {
    TPropertyTable T;
    for (const char* Name : Names)
        T.push_back(CommonControlProperties().at(Name));
    return T;
}

const TPropertyDef* FindProperty(const TPropertyTable& Table, const std::string& Name) {
    for (const TPropertyDef& D : Table)
        if (D.Name == Name || (D.Name == "Constraints" && Name.rfind("Constraints.", 0) == 0)) return &D;
    return nullptr;
}

TPropertyTable BevelProperties() {
    TPropertyTable T =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible"});
    T.push_back(Prop<TBevel>("Shape", [](TBevel& B, V X) {
        B.SetShape(static_cast<TBevelShape>(LayoutIdent(X, {{"bsBox", bsBox},
                                                            {"bsFrame", bsFrame},
                                                            {"bsTopLine", bsTopLine},
                                                            {"bsBottomLine", bsBottomLine},
                                                            {"bsLeftLine", bsLeftLine},
                                                            {"bsRightLine", bsRightLine},
                                                            {"bsSpacer", bsSpacer}})));
    }));
    T.push_back(Prop<TBevel>("Style", [](TBevel& B, V X) {
        B.SetStyle(
            static_cast<TBevelStyle>(LayoutIdent(X, {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}})));
    }));
    return T;
}

void RegisterStandardClasses() {
    RegisterClass<TBevel>("TBevel", BevelProperties());

    TPropertyTable Image =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible", "Enabled"});
    Image.push_back(Prop<TImage>("Stretch", [](TImage& I, V X) { I.SetStretch(LayoutBoolean(X)); }));
    Image.push_back(Prop<TImage>("Picture", [](TImage& I, V X) { I.LoadPictureResource(LayoutString(X)); }));
    RegisterClass<TImage>("TImage", std::move(Image));

    TPropertyTable Panel = ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor",
                                              "Hint", "Align", "Anchors", "Constraints", "ParentShowHint",
                                              "ShowHint", "Visible", "Enabled", "TabOrder", "TabStop"});
    Panel.push_back(ColorProperty());
    Panel.push_back(Prop<TPanel>("Caption", [](TPanel& P, V X) { P.SetCaption(LayoutString(X)); }));
    Panel.push_back(Prop<TPanel>("BevelOuter", [](TPanel& P, V X) {
        P.SetBevelOuter(static_cast<TPanelBevel>(
            LayoutIdent(X, {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}})));
    }));
    RegisterClass<TPanel>("TPanel", std::move(Panel));

    TPropertyTable Label =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible", "Enabled"});
    Label.push_back(Prop<TLabel>("Caption", [](TLabel& L, V X) { L.SetCaption(LayoutString(X)); }));
    Label.push_back(Prop<TLabel>("AutoSize", [](TLabel& L, V X) { L.SetAutoSize(LayoutBoolean(X)); }));
    Label.push_back(Prop<TLabel>("Transparent", [](TLabel& L, V X) { L.SetTransparent(LayoutBoolean(X)); }));
    RegisterClass<TLabel>("TLabel", std::move(Label));

    TPropertyTable Bar = ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint",
                                            "Align", "Anchors", "Constraints", "ParentShowHint", "ShowHint",
                                            "Visible", "Enabled", "TabOrder", "TabStop"});
    Bar.push_back(Prop<TProgressBar>(
        "Min", [](TProgressBar& B, V X) { B.SetMin(static_cast<std::int32_t>(LayoutInteger(X))); }));
    Bar.push_back(Prop<TProgressBar>(
        "Max", [](TProgressBar& B, V X) { B.SetMax(static_cast<std::int32_t>(LayoutInteger(X))); }));
    Bar.push_back(Prop<TProgressBar>("Position", [](TProgressBar& B, V X) {
        B.SetPosition(static_cast<std::int32_t>(LayoutInteger(X)));
    }));
    RegisterClass<TProgressBar>("TProgressBar", std::move(Bar));

    TPropertyTable Button =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Anchors",
                           "ParentShowHint", "ShowHint", "Visible", "Enabled", "TabOrder", "TabStop"});
    Button.push_back(Prop<TButton>("Caption", [](TButton& B, V X) { B.SetCaption(LayoutString(X)); }));
    Button.push_back(Prop<TButton>("Default", [](TButton& B, V X) { B.SetDefault(LayoutBoolean(X)); }));
    Button.push_back(EventProp<TButton>("OnClick", &TButton::OnClick));
    RegisterClass<TButton>("TButton", std::move(Button));
}

const TPropertyTable& FormProperties() {
    static const TPropertyTable T = [] {
        TPropertyTable P =
            ControlProperties({"Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "ShowHint"});
        P.push_back(ColorProperty());
        P.push_back(Prop<TForm>("BorderStyle", [](TForm& F, V X) {
            F.SetBorderStyle(
                static_cast<TFormBorderStyle>(LayoutIdent(X, {{"bsNone", bsNone},
                                                              {"bsSingle", bsSingle},
                                                              {"bsSizeable", bsSizeable},
                                                              {"bsDialog", bsDialog},
                                                              {"bsToolWindow", bsToolWindow},
                                                              {"bsSizeToolWin", bsSizeToolWin}})));
        }));
        P.push_back(Prop<TForm>("FormStyle", [](TForm& F, V X) {
            F.SetFormStyle(static_cast<TFormStyle>(
                LayoutIdent(X, {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}})));
        }));
        P.push_back(Prop<TForm>("Position", [](TForm& F, V X) {
            F.SetPosition(static_cast<TPosition>(
                LayoutIdent(X, {{"poDesigned", poDesigned}, {"poScreenCenter", poScreenCenter}})));
        }));
        P.push_back(Prop<TForm>("Caption", [](TForm& F, V X) { F.SetCaption(LayoutString(X)); }));
        P.push_back(Prop<TForm>("ClientWidth",
                                [](TForm& F, V X) { F.SetClientWidth(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(Prop<TForm>(
            "ClientHeight", [](TForm& F, V X) { F.SetClientHeight(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(Prop<TForm>("Font.Name", [](TForm& F, V X) { F.Font().Face.Name = LayoutString(X); }));
        P.push_back(Prop<TForm>(
            "Font.Height", [](TForm& F, V X) { F.Font().Face.Height = static_cast<int>(LayoutInteger(X)); }));
        P.push_back(Prop<TForm>("Font.Color", [](TForm& F, V X) { F.Font().Color = LayoutColor(X); }));
        // The character set and the style are read and checked; the back ends draw every font as regular
        // Windows-1250 text.
        P.push_back(Prop<TForm>("Font.Charset", [](TForm&, V X) {
            if (X.Kind != TLayoutValue::Integer)
                LayoutIdent(X, {{"DEFAULT_CHARSET", 1}, {"ANSI_CHARSET", 0}, {"EASTEUROPE_CHARSET", 238}});
        }));
        P.push_back(Prop<TForm>("Font.Style", [](TForm&, V X) {
            if (X.Kind != TLayoutValue::Set) throw Exception("a set of font styles was expected");
            for (const std::string& Item : X.Items)
                LayoutIdent({TLayoutValue::Identifier, 0, Item, {}},
                            {{"fsBold", 0}, {"fsItalic", 0}, {"fsUnderline", 0}, {"fsStrikeOut", 0}});
        }));
        P.push_back(Prop<TForm>(
            "PixelsPerInch", [](TForm& F, V X) { F.SetPixelsPerInch(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(Prop<TForm>("TextHeight",
                                [](TForm& F, V X) { F.SetTextHeight(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(EventProp<TForm>("OnCreate", &TForm::OnCreate));
        P.push_back(Ignored("OldCreateOrder"));
        P.push_back(Ignored("Visible"));
        return P;
    }();
    return T;
}
