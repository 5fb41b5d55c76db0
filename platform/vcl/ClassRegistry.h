#pragma once
// What the layout reader binds: the classes it may create, each with an explicit table of the properties a
// layout may set, and the published fields and handlers of the form being loaded.

#include "vcl/Classes.h"
#include "vcl/LayoutParser.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a property writer may ask of the reader: the form's published handler of that name.
class TLayoutContext {
  public:
    virtual ~TLayoutContext() = default;
    virtual TNotifyEvent FindMethod(const std::string& Name) = 0;
};

using TPropertySetter = std::function<void(TComponent&, const TLayoutValue&, TLayoutContext&)>;
struct TPropertyDef {
    std::string Name; // may be dotted: Font.Height
    TPropertySetter Set;
};
using TPropertyTable = std::vector<TPropertyDef>;

// A layout class: its name, how to create it for an owner, and the properties a layout may set.
struct TLayoutClass {
    std::string Name;
    std::function<TComponent*(TComponent*)> Create;
    TPropertyTable Properties;
};
void RegisterLayoutClass(TLayoutClass Class);
const TLayoutClass* FindLayoutClass(std::string_view Name); // nullptr for a class nobody registered

template <class T> void RegisterLayoutClass(const char* Name, TPropertyTable Properties) {
    RegisterLayoutClass(
        {Name, [](TComponent* Owner) -> TComponent* { return new T(Owner); }, std::move(Properties)});
}

// A writer for a property of class T: `Prop<TBevel>("Shape", [](TBevel& B, const TLayoutValue& V) {...})`.
template <class T> TPropertyDef Prop(const char* Name, std::function<void(T&, const TLayoutValue&)> Set) {
    return {Name,
            [Set](TComponent& C, const TLayoutValue& V, TLayoutContext&) { Set(static_cast<T&>(C), V); }};
}
// An event property bound to one of the form's published handlers by name.
template <class T> TPropertyDef EventProp(const char* Name, TNotifyEvent T::*Slot) {
    return {Name, [Slot](TComponent& C, const TLayoutValue& V, TLayoutContext& Ctx) {
                if (V.Kind != TLayoutValue::Identifier) throw Exception("a handler name was expected");
                static_cast<T&>(C).*Slot = Ctx.FindMethod(V.Text);
            }};
}

// A property that a layout may set and that is read and not kept.
TPropertyDef IgnoredProperty(const char* Name);
// The writer of that name in a table; "Constraints" also takes "Constraints.MaxWidth" and the like.
const TPropertyDef* FindProperty(const TPropertyTable& Table, const std::string& Name);

// Value readers for property writers; each raises an Exception naming what it expected.
long long LayoutInteger(const TLayoutValue& V);
bool LayoutBoolean(const TLayoutValue& V);
AnsiString LayoutString(const TLayoutValue& V);
int LayoutIdent(const TLayoutValue& V, std::initializer_list<std::pair<const char*, int>> Names);
std::int32_t LayoutColor(const TLayoutValue& V);  // clBtnFace, ... or a number
std::int16_t LayoutCursor(const TLayoutValue& V); // crHandPoint, ... or a number

// A published field or handler of a form, found by the name the layout uses.
struct TPublished {
    std::string Name;
    std::function<bool(TComponent*)> AssignField; // false when the object is of another class
    TNotifyEvent Handler;
    bool IsMethod = false;
};
using TPublishedTable = std::vector<TPublished>;

template <class T> TPublished Field(const char* Name, T*& Ref) {
    return {Name, [&Ref](TComponent* C) { return (Ref = dynamic_cast<T*>(C)) != nullptr; }, {}, false};
}
template <class T> TPublished Method(const char* Name, T* Object, void (T::*Handler)(TObject*)) {
    return {Name, {}, TNotifyEvent::Bind(Object, Handler), true};
}
