#pragma once
// What screen readers are shown of the program, kept by a back end from what the toolkit does with it: the
// application, its shown windows (a hint is no window to a reader) and each window's items as the forms
// describe them, with their roles, names, states and places. A back end speaks it in its system's terms; a
// reader's press comes back as an ordinary input event.

#include "vcl/backend/Backend.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The application (the root), one of its windows, or an item of a window.
struct TAccessibleNode {
    enum TKind { NoneNode, RootNode, WindowNode, ItemNode };
    TKind Kind = NoneNode;
    TNativeWindow Window = 0;
    int Index = -1;
    bool operator==(const TAccessibleNode&) const = default;
};

enum class TAccessibleNodeRole { None, Application, Frame, Window, Alert, PushButton, Label, ProgressBar };

// Beyond these, every node of a shown window is enabled, sensitive, showing and visible.
struct TAccessibleStates {
    bool Active = false, Modal = false, Focusable = false, Focused = false;
    bool operator==(const TAccessibleStates&) const = default;
};

// The title rule: the main window (an ordinary window that no other owns) is named with the application's
// title once the program has set one, every other window with its caption. Inline: a back end names its
// windows with it before its first frame.
inline const std::string& TitleByRule(TWindowKind Kind, TNativeWindow Owner, const std::string& Caption,
                                      const std::string* ApplicationTitle) {
    return Kind == TWindowKind::Normal && Owner == 0 && ApplicationTitle ? *ApplicationTitle : Caption;
}

class TAccessibleTree {
  public:
    // What the back end was asked to do.
    void SetTitle(const std::string& Title);
    void WindowMade(TNativeWindow W, TWindowKind Kind, const std::string& Caption, TNativeWindow Owner,
                    const TRect& Bounds);
    void WindowGone(TNativeWindow W);
    void WindowShown(TNativeWindow W, bool Shown);
    void WindowMoved(TNativeWindow W, const TRect& Bounds);
    // The program's active window, as the window system tells it (0: another program's).
    void SetActive(TNativeWindow W) { FActive = W; }

    // What readers are to hear of a window's new items: a move of the keyboard focus, and the bars that moved
    // by a tenth of their way (a reader speaks no more often than that).
    struct TChanges {
        int FocusLeft = -1, FocusEntered = -1;
        std::vector<int> Values;
    };
    TChanges SetItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused);

    std::string Title(TNativeWindow W) const; // by the title rule

    bool Exists(const TAccessibleNode& N) const;
    std::vector<TAccessibleNode> Children(const TAccessibleNode& N) const;
    TAccessibleNode Parent(const TAccessibleNode& N) const;
    int IndexInParent(const TAccessibleNode& N) const; // -1 for the root
    TAccessibleNodeRole Role(const TAccessibleNode& N) const;
    std::string Name(const TAccessibleNode& N) const; // Windows-1250
    TAccessibleStates States(const TAccessibleNode& N) const;
    // In screen coordinates, or relative to the node's window.
    TRect Extents(const TAccessibleNode& N, bool Screen) const;
    const TAccessibleItem* Item(const TAccessibleNode& N) const;
    // The shown windows, in the order they are children of the root.
    std::vector<TNativeWindow> Windows() const;
    // The window the user works in: the active one, except that the progress window stands in for the
    // launcher under it while it is shown (the copy is what the user waits on); a message box is active over
    // both.
    TNativeWindow ReadersActive() const;
    int Focused(TNativeWindow W) const; // its focused item, or -1
    // What a reader's press of N does: the toolkit's Press event for a push button.
    std::optional<TBackendEvent> Press(const TAccessibleNode& N) const;

  private:
    struct TWin {
        TWindowKind Kind = TWindowKind::Normal;
        std::string Caption;
        TNativeWindow Owner = 0;
        TRect Bounds;
        bool Shown = false;
        std::vector<TAccessibleItem> Items;
        int Focused = -1;
    };
    const TWin* Find(TNativeWindow W) const;
    const TWin* Shown(TNativeWindow W) const;

    std::map<TNativeWindow, TWin> FWindows;
    std::string FTitle;
    bool FTitleSet = false;
    TNativeWindow FActive = 0;
};
