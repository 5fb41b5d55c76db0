#include "vcl/backend/AccessibleTree.h"

namespace {
// How far a bar is, in tenths; -1 for an item that is no bar.
int Tenth(const TAccessibleItem& I) {
    const std::int64_t Range = static_cast<std::int64_t>(I.Max) - I.Min;
    if (I.Role != TAccessibleRole::ProgressBar || Range <= 0) return -1;
    return static_cast<int>((static_cast<std::int64_t>(I.Position) - I.Min) * 10 / Range);
}
} // namespace

void TAccessibleTree::SetTitle(const std::string& Title) {
    FTitle = Title;
    FTitleSet = true;
}

void TAccessibleTree::WindowMade(TNativeWindow W, TWindowKind Kind, const std::string& Caption,
                                 TNativeWindow Owner, const TRect& Bounds) {
    TWin& Win = FWindows[W];
    Win = {};
    Win.Kind = Kind;
    Win.Caption = Caption;
    Win.Owner = Owner;
    Win.Bounds = Bounds;
}

void TAccessibleTree::WindowGone(TNativeWindow W) {
    FWindows.erase(W);
    if (FActive == W) FActive = 0;
}

void TAccessibleTree::WindowShown(TNativeWindow W, bool Shown) {
    auto It = FWindows.find(W);
    if (It != FWindows.end()) It->second.Shown = Shown;
}

void TAccessibleTree::WindowMoved(TNativeWindow W, const TRect& Bounds) {
    auto It = FWindows.find(W);
    if (It != FWindows.end()) It->second.Bounds = Bounds;
}

TAccessibleTree::TChanges TAccessibleTree::SetItems(TNativeWindow W, std::vector<TAccessibleItem> Items,
                                                    int Focused) {
    TChanges Changes;
    auto It = FWindows.find(W);
    if (It == FWindows.end()) return Changes;
    TWin& Win = It->second;
    for (size_t I = 0; I < Items.size() && I < Win.Items.size(); ++I)
        if (Tenth(Items[I]) >= 0 && Tenth(Items[I]) != Tenth(Win.Items[I]))
            Changes.Values.push_back(static_cast<int>(I));
    if (Focused != Win.Focused && Focused >= 0) {
        Changes.FocusLeft = Win.Focused;
        Changes.FocusEntered = Focused;
    }
    Win.Items = std::move(Items);
    Win.Focused = Focused;
    return Changes;
}

std::string TAccessibleTree::Title(TNativeWindow W) const {
    const TWin* Win = Find(W);
    if (!Win) return {};
    return TitleByRule(Win->Kind, Win->Owner, Win->Caption, FTitleSet ? &FTitle : nullptr);
}

const TAccessibleTree::TWin* TAccessibleTree::Find(TNativeWindow W) const {
    auto It = FWindows.find(W);
    return It == FWindows.end() ? nullptr : &It->second;
}

const TAccessibleTree::TWin* TAccessibleTree::Shown(TNativeWindow W) const {
    const TWin* Win = Find(W);
    return Win && Win->Shown && Win->Kind != TWindowKind::Hint ? Win : nullptr;
}

bool TAccessibleTree::Exists(const TAccessibleNode& N) const {
    switch (N.Kind) {
    case TAccessibleNode::RootNode:
        return true;
    case TAccessibleNode::WindowNode:
        return Shown(N.Window) != nullptr;
    case TAccessibleNode::ItemNode: {
        const TWin* Win = Shown(N.Window);
        return Win && N.Index >= 0 && N.Index < static_cast<int>(Win->Items.size());
    }
    default:
        return false;
    }
}

std::vector<TNativeWindow> TAccessibleTree::Windows() const {
    std::vector<TNativeWindow> Out;
    for (const auto& [Id, Win] : FWindows)
        if (Shown(Id)) Out.push_back(Id);
    return Out;
}

std::vector<TAccessibleNode> TAccessibleTree::Children(const TAccessibleNode& N) const {
    std::vector<TAccessibleNode> Out;
    if (!Exists(N)) return Out;
    if (N.Kind == TAccessibleNode::RootNode) {
        for (TNativeWindow W : Windows())
            Out.push_back({TAccessibleNode::WindowNode, W, -1});
    } else if (N.Kind == TAccessibleNode::WindowNode) {
        const TWin* Win = Shown(N.Window);
        for (size_t I = 0; I < Win->Items.size(); ++I)
            Out.push_back({TAccessibleNode::ItemNode, N.Window, static_cast<int>(I)});
    }
    return Out;
}

TAccessibleNode TAccessibleTree::Parent(const TAccessibleNode& N) const {
    if (N.Kind == TAccessibleNode::ItemNode) return {TAccessibleNode::WindowNode, N.Window, -1};
    if (N.Kind == TAccessibleNode::WindowNode) return {TAccessibleNode::RootNode, 0, -1};
    return {};
}

int TAccessibleTree::IndexInParent(const TAccessibleNode& N) const {
    if (N.Kind == TAccessibleNode::ItemNode) return Exists(N) ? N.Index : -1;
    if (N.Kind != TAccessibleNode::WindowNode) return -1;
    const std::vector<TNativeWindow> All = Windows();
    for (size_t I = 0; I < All.size(); ++I)
        if (All[I] == N.Window) return static_cast<int>(I);
    return -1;
}

TAccessibleNodeRole TAccessibleTree::Role(const TAccessibleNode& N) const {
    if (!Exists(N)) return TAccessibleNodeRole::None;
    switch (N.Kind) {
    case TAccessibleNode::RootNode:
        return TAccessibleNodeRole::Application;
    case TAccessibleNode::WindowNode: {
        const TWindowKind Kind = Shown(N.Window)->Kind;
        return Kind == TWindowKind::Dialog      ? TAccessibleNodeRole::Alert
               : Kind == TWindowKind::StayOnTop ? TAccessibleNodeRole::Window
                                                : TAccessibleNodeRole::Frame;
    }
    default: {
        const TAccessibleRole R = Item(N)->Role;
        return R == TAccessibleRole::Label         ? TAccessibleNodeRole::Label
               : R == TAccessibleRole::ProgressBar ? TAccessibleNodeRole::ProgressBar
                                                   : TAccessibleNodeRole::PushButton;
    }
    }
}

std::string TAccessibleTree::Name(const TAccessibleNode& N) const {
    if (!Exists(N)) return {};
    if (N.Kind == TAccessibleNode::RootNode) return FTitle;
    if (N.Kind == TAccessibleNode::ItemNode) return Item(N)->Name;
    // The progress window shows no title: readers name it by what it says.
    const TWin* Win = Shown(N.Window);
    if (Win->Kind == TWindowKind::StayOnTop)
        for (const TAccessibleItem& I : Win->Items)
            if (I.Role == TAccessibleRole::Label && !I.Name.empty()) return I.Name;
    return Title(N.Window);
}

TAccessibleStates TAccessibleTree::States(const TAccessibleNode& N) const {
    TAccessibleStates S;
    if (!Exists(N) || N.Kind == TAccessibleNode::RootNode) return S;
    const bool Active = ReadersActive() == N.Window;
    const TAccessibleNodeRole R = Role(N);
    S.Active = N.Kind == TAccessibleNode::WindowNode && Active;
    S.Modal = R == TAccessibleNodeRole::Alert;
    S.Focusable = R == TAccessibleNodeRole::PushButton;
    S.Focused = S.Focusable && Active && Shown(N.Window)->Focused == N.Index;
    return S;
}

TRect TAccessibleTree::Extents(const TAccessibleNode& N, bool Screen) const {
    if (!Exists(N) || N.Kind == TAccessibleNode::RootNode) return {};
    const TWin* Win = Shown(N.Window);
    TRect R = N.Kind == TAccessibleNode::ItemNode ? Item(N)->Bounds
                                                  : Bounds(0, 0, Win->Bounds.Width(), Win->Bounds.Height());
    if (Screen) R = Bounds(R.Left + Win->Bounds.Left, R.Top + Win->Bounds.Top, R.Width(), R.Height());
    return R;
}

const TAccessibleItem* TAccessibleTree::Item(const TAccessibleNode& N) const {
    if (N.Kind != TAccessibleNode::ItemNode || !Exists(N)) return nullptr;
    return &Shown(N.Window)->Items[static_cast<size_t>(N.Index)];
}

TNativeWindow TAccessibleTree::ReadersActive() const {
    if (const TWin* Win = Shown(FActive); Win && Win->Kind == TWindowKind::Dialog) return FActive;
    for (const auto& [Id, Win] : FWindows)
        if (Win.Kind == TWindowKind::StayOnTop && Shown(Id)) return Id;
    return FActive;
}

int TAccessibleTree::Focused(TNativeWindow W) const {
    const TWin* Win = Find(W);
    return Win ? Win->Focused : -1;
}

std::optional<TBackendEvent> TAccessibleTree::Press(const TAccessibleNode& N) const {
    if (Role(N) != TAccessibleNodeRole::PushButton) return std::nullopt;
    TBackendEvent E;
    E.Kind = TBackendEvent::Press;
    E.Window = N.Window;
    E.Item = N.Index;
    return E;
}
