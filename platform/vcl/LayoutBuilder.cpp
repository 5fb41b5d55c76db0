#include "vcl/LayoutBuilder.h"

#include "vcl/ClassRegistry.h"

#include <set>

namespace {
[[noreturn]] void Fail(std::string_view Source, int Line, const std::string& What) {
    throw ELayoutError(std::string(Source) + ", line " + std::to_string(Line) + ": " + What);
}

class TLayoutBinder : public TLayoutContext {
  public:
    TLayoutBinder(TComponent& Owner, std::string_view Source, const TPublishedTable& Published)
        : FOwner(Owner), FSource(Source), FPublished(Published) {}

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
            TComponent* C = Class->Create(&FOwner);
            C->SetName(O.Name);
            auto* Control = dynamic_cast<TControl*>(C);
            if (Control) Control->SetParent(&Parent);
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

    void CheckAllFieldsBound() const {
        for (const TPublished& P : FPublished)
            if (!P.IsMethod && !FBound.count(P.Name))
                throw ELayoutError(std::string(FSource) + ": the layout has no object " + P.Name);
    }

  private:
    TComponent& FOwner;
    std::string_view FSource;
    const TPublishedTable& FPublished;
    std::set<std::string> FBound;
};
} // namespace

void BindLayout(TWinControl& Root, const TLayoutObject& Layout, std::string_view SourceName,
                const TPropertyTable& RootProperties, const TPublishedTable& Published) {
    TLayoutBinder Binder(Root, SourceName, Published);
    Root.SetName(Layout.Name);
    Binder.SetProperties(Root, RootProperties, Layout.ClassName, Layout.Properties);
    Binder.CreateChildren(Layout.Children, Root);
    Binder.CheckAllFieldsBound();
}
