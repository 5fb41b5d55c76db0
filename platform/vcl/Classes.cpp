/*
 * Keeps both sides of ownership in step: the owner's list and the component's FOwner change
 * together on insertion, removal and destruction.
 */
#include "vcl/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

// The last one first, so a later component never outlives one it may refer to.
void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* C = FComponents.back();
        // Unlinked before the delete, so the destructor finds no owner and leaves this list alone.
        RemoveComponent(C);
        delete C;
    }
}

TComponent* TComponent::FindComponent(const AnsiString& AName) const {
    for (TComponent* C : FComponents)
        if (!AName.empty() && C->Name() == AName) return C;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* C) {
    // Inserting again under the same owner moves the component to the end, so it is freed first.
    if (C->FOwner) C->FOwner->RemoveComponent(C);
    FComponents.push_back(C);
    C->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* C) {
    auto It = std::find(FComponents.begin(), FComponents.end(), C);
    if (It != FComponents.end()) {
        FComponents.erase(It);
        C->FOwner = nullptr;
    }
}
