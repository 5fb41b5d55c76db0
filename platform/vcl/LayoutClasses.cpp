#include "vcl/LayoutClasses.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <map>

namespace {
using V = const TLayoutValue&;

TPropertyDef Ignored(const char* Name) {
    return IgnoredProperty(Name);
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
        // Anchors and size constraints are read (anchors checked) and not kept: no window of ours is resized
        // after its layout is loaded, so they would never act.
        Add(Prop<TControl>("Anchors", [](TControl&, V X) {
            if (X.Kind != TLayoutValue::Set) throw Exception("a set of anchors was expected");
            for (const std::string& Item : X.Items)
                LayoutIdent({TLayoutValue::Identifier, 0, Item, {}},
                            {{"akLeft", 0}, {"akTop", 0}, {"akRight", 0}, {"akBottom", 0}});
        }));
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

} // namespace

TPropertyDef ColorProperty() {
    return Prop<TWinControl>("Color", [](TWinControl& C, V X) { C.SetColor(LayoutColor(X)); });
}

TPropertyDef IgnoredProperty(const char* Name) {
    return {Name, [](TComponent&, V, TLayoutContext&) {}};
}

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
    RegisterLayoutClass<TBevel>("TBevel", BevelProperties());

    TPropertyTable Image =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible", "Enabled"});
    Image.push_back(Prop<TImage>("Stretch", [](TImage& I, V X) { I.SetStretch(LayoutBoolean(X)); }));
    Image.push_back(Prop<TImage>("Picture", [](TImage& I, V X) { I.LoadPictureResource(LayoutString(X)); }));
    RegisterLayoutClass<TImage>("TImage", std::move(Image));

    TPropertyTable Panel = ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor",
                                              "Hint", "Align", "Anchors", "Constraints", "ParentShowHint",
                                              "ShowHint", "Visible", "Enabled", "TabOrder", "TabStop"});
    Panel.push_back(ColorProperty());
    Panel.push_back(Prop<TPanel>("Caption", [](TPanel& P, V X) { P.SetCaption(LayoutString(X)); }));
    Panel.push_back(Prop<TPanel>("BevelOuter", [](TPanel& P, V X) {
        P.SetBevelOuter(static_cast<TPanelBevel>(
            LayoutIdent(X, {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}})));
    }));
    RegisterLayoutClass<TPanel>("TPanel", std::move(Panel));

    TPropertyTable Label =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible", "Enabled"});
    Label.push_back(Prop<TLabel>("Caption", [](TLabel& L, V X) { L.SetCaption(LayoutString(X)); }));
    Label.push_back(Prop<TLabel>("AutoSize", [](TLabel& L, V X) { L.SetAutoSize(LayoutBoolean(X)); }));
    Label.push_back(Prop<TLabel>("Transparent", [](TLabel& L, V X) { L.SetTransparent(LayoutBoolean(X)); }));
    RegisterLayoutClass<TLabel>("TLabel", std::move(Label));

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
    RegisterLayoutClass<TProgressBar>("TProgressBar", std::move(Bar));

    TPropertyTable Button =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Anchors",
                           "ParentShowHint", "ShowHint", "Visible", "Enabled", "TabOrder", "TabStop"});
    Button.push_back(Prop<TButton>("Caption", [](TButton& B, V X) { B.SetCaption(LayoutString(X)); }));
    Button.push_back(Prop<TButton>("Default", [](TButton& B, V X) { B.SetDefault(LayoutBoolean(X)); }));
    Button.push_back(EventProp<TButton>("OnClick", &TButton::OnClick));
    RegisterLayoutClass<TButton>("TButton", std::move(Button));
}
