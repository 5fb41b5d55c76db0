#include "vcl/ClassRegistry.h"

#include "vcl/Graphics.h"
#include "vcl/Types.h"

#include <map>

namespace {
std::map<std::string, TLayoutClass, std::less<>>& Registry() {
    static std::map<std::string, TLayoutClass, std::less<>> R;
    return R;
}
} // namespace

void RegisterLayoutClass(TLayoutClass Class) {
    std::string Name = Class.Name;
    Registry()[Name] = std::move(Class);
}

const TLayoutClass* FindLayoutClass(std::string_view Name) {
    auto It = Registry().find(Name);
    return It == Registry().end() ? nullptr : &It->second;
}

static std::string Shown(const TLayoutValue& V) {
    switch (V.Kind) {
    case TLayoutValue::Integer:
        return std::to_string(V.Int);
    case TLayoutValue::Identifier:
        return V.Text;
    case TLayoutValue::String:
        return "'" + V.Text + "'";
    case TLayoutValue::Set:
        return "a set";
    }
    return "";
}

long long LayoutInteger(const TLayoutValue& V) {
    if (V.Kind != TLayoutValue::Integer) throw Exception("a number was expected, not " + Shown(V));
    return V.Int;
}

bool LayoutBoolean(const TLayoutValue& V) {
    if (V.Kind == TLayoutValue::Identifier) {
        if (V.Text == "True") return true;
        if (V.Text == "False") return false;
    }
    throw Exception("True or False was expected, not " + Shown(V));
}

AnsiString LayoutString(const TLayoutValue& V) {
    if (V.Kind != TLayoutValue::String) throw Exception("a quoted text was expected, not " + Shown(V));
    return V.Text;
}

int LayoutIdent(const TLayoutValue& V, std::initializer_list<std::pair<const char*, int>> Names) {
    if (V.Kind == TLayoutValue::Identifier)
        for (const auto& [Name, Value] : Names)
            if (V.Text == Name) return Value;
    throw Exception("unknown value " + Shown(V));
}

std::int32_t LayoutColor(const TLayoutValue& V) {
    if (V.Kind == TLayoutValue::Integer) return static_cast<std::int32_t>(V.Int);
    return LayoutIdent(V, {{"clBtnFace", clBtnFace},
                           {"clBtnShadow", clBtnShadow},
                           {"clBtnHighlight", clBtnHighlight},
                           {"clWindowText", clWindowText},
                           {"clWindow", clSystemColor | 5},
                           {"clInfoText", clInfoText},
                           {"clInfoBk", clInfoBk},
                           {"clBlack", clBlack},
                           {"clWhite", clWhite},
                           {"clNavy", 0x800000},
                           {"clRed", 0x0000FF}});
}

std::int16_t LayoutCursor(const TLayoutValue& V) {
    if (V.Kind == TLayoutValue::Integer) return static_cast<std::int16_t>(V.Int);
    return static_cast<std::int16_t>(LayoutIdent(V, {{"crDefault", crDefault},
                                                     {"crArrow", crArrow},
                                                     {"crHourGlass", crHourGlass},
                                                     {"crHandPoint", crHandPoint}}));
}

TPropertyDef IgnoredProperty(const char* Name) {
    return {Name, [](TComponent&, const TLayoutValue&, TLayoutContext&) {}};
}

const TPropertyDef* FindProperty(const TPropertyTable& Table, const std::string& Name) {
    for (const TPropertyDef& D : Table)
        if (D.Name == Name || (D.Name == "Constraints" && Name.rfind("Constraints.", 0) == 0)) return &D;
    return nullptr;
}
