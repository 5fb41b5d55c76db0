// What screen readers are shown of the program: the accessible tree a back end keeps, fed directly, and fed
// by the forms on the headless back end.

#include "vcl/backend/AccessibleTree.h"
#include "support/HoverFixture.h"
#include "vcl/Dialogs.h"
#include "vcl/KeyFocus.h"

namespace {
using TNode = TAccessibleNode;
using TRole = TAccessibleNodeRole;
constexpr TNode Root{TNode::RootNode, 0, -1};
TNode Win(TNativeWindow W) {
    return {TNode::WindowNode, W, -1};
}
TNode Item(TNativeWindow W, int I) {
    return {TNode::ItemNode, W, I};
}

TAccessibleItem Button(const char* Name, TRect Bounds) {
    TAccessibleItem I;
    I.Name = Name;
    I.Bounds = Bounds;
    return I;
}
TAccessibleItem Label(const char* Name) {
    TAccessibleItem I;
    I.Role = TAccessibleRole::Label;
    I.Name = Name;
    I.Bounds = Bounds(8, 8, 80, 13);
    return I;
}
TAccessibleItem Bar(std::int32_t Max, std::int32_t Position) {
    TAccessibleItem I;
    I.Role = TAccessibleRole::ProgressBar;
    I.Name = "Inicializace...";
    I.Bounds = Bounds(8, 24, 217, 16);
    I.Max = Max;
    I.Position = Position;
    return I;
}

// The launcher (1), its progress window (2), a hint (3) and a message box (4), as a back end tells them.
constexpr TNativeWindow Launcher = 1, Progress = 2, Hint = 3, Box = 4;
TAccessibleTree Program(bool ProgressShown, bool BoxShown, TNativeWindow Active) {
    TAccessibleTree T;
    T.SetTitle("Setup");
    T.WindowMade(Launcher, TWindowKind::Normal, "DEMOAutorunF", 0, Bounds(311, 283, 401, 201));
    T.WindowMade(Progress, TWindowKind::StayOnTop, "InitForm", Launcher, Bounds(395, 359, 234, 49));
    T.WindowMade(Hint, TWindowKind::Hint, "", 0, Bounds(500, 400, 100, 20));
    T.WindowMade(Box, TWindowKind::Dialog, "Setup", 0, Bounds(400, 330, 224, 107));
    T.WindowShown(Launcher, true);
    T.WindowShown(Progress, ProgressShown);
    T.WindowShown(Hint, true);
    T.WindowShown(Box, BoxShown);
    T.SetItems(Launcher,
               {Button("Spustit prezentaci", Bounds(24, 57, 353, 51)),
                Button("Spustit instalaci", Bounds(24, 113, 353, 51)),
                Button("Ukon\xE8it", Bounds(295, 168, 82, 17))},
               1);
    T.SetItems(Progress, {Label("Inicializace..."), Bar(1000, 300)}, -1);
    T.SetItems(Box, {Label("Chyba instalace"), Button("OK", Bounds(74, 72, 75, 23))}, 1);
    T.SetActive(Active);
    return T;
}

// Roles, names, states and places of each node, in each of the program's situations: the launcher alone, its
// copy under way, and a box over both; a window hidden or a hint is no node at all.
TEST(AccessibleTree, RolesNamesStatesAndPlaces) {
    struct TCase {
        const char* Situation;
        bool ProgressShown, BoxShown;
        TNativeWindow Active;
        TNode Node;
        TRole Role;
        const char* Name;
        TAccessibleStates States; // active, modal, focusable, focused
        TRect Screen;
    } Cases[] = {
        {"alone", false, false, Launcher, Root, TRole::Application, "Setup", {}, {}},
        {"alone",
         false,
         false,
         Launcher,
         Win(Launcher),
         TRole::Frame,
         "Setup",
         {true, false, false, false},
         Bounds(311, 283, 401, 201)},
        {"alone",
         false,
         false,
         Launcher,
         Item(Launcher, 1),
         TRole::PushButton,
         "Spustit instalaci",
         {false, false, true, true},
         Bounds(335, 396, 353, 51)},
        {"alone",
         false,
         false,
         Launcher,
         Item(Launcher, 2),
         TRole::PushButton,
         "Ukon\xE8it",
         {false, false, true, false},
         Bounds(606, 451, 82, 17)},
        {"another program active",
         false,
         false,
         0,
         Item(Launcher, 1),
         TRole::PushButton,
         "Spustit instalaci",
         {false, false, true, false},
         Bounds(335, 396, 353, 51)},
        {"alone", false, false, Launcher, Win(Progress), TRole::None, "", {}, {}},
        {"alone", false, false, Launcher, Win(Hint), TRole::None, "", {}, {}},
        {"alone", false, false, Launcher, Item(Launcher, 3), TRole::None, "", {}, {}},
        {"copying",
         true,
         false,
         Launcher,
         Win(Progress),
         TRole::Window,
         "Inicializace...",
         {true, false, false, false},
         Bounds(395, 359, 234, 49)},
        {"copying",
         true,
         false,
         Launcher,
         Win(Launcher),
         TRole::Frame,
         "Setup",
         {},
         Bounds(311, 283, 401, 201)},
        {"copying",
         true,
         false,
         Launcher,
         Item(Launcher, 1),
         TRole::PushButton,
         "Spustit instalaci",
         {false, false, true, false},
         Bounds(335, 396, 353, 51)},
        {"copying",
         true,
         false,
         Launcher,
         Item(Progress, 0),
         TRole::Label,
         "Inicializace...",
         {},
         Bounds(403, 367, 80, 13)},
        {"copying",
         true,
         false,
         Launcher,
         Item(Progress, 1),
         TRole::ProgressBar,
         "Inicializace...",
         {},
         Bounds(403, 383, 217, 16)},
        {"box",
         true,
         true,
         Box,
         Win(Box),
         TRole::Alert,
         "Setup",
         {true, true, false, false},
         Bounds(400, 330, 224, 107)},
        {"box",
         true,
         true,
         Box,
         Item(Box, 1),
         TRole::PushButton,
         "OK",
         {false, false, true, true},
         Bounds(474, 402, 75, 23)},
        {"box",
         true,
         true,
         Box,
         Win(Progress),
         TRole::Window,
         "Inicializace...",
         {},
         Bounds(395, 359, 234, 49)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Situation) + ", window " + std::to_string(C.Node.Window) + " item " +
                     std::to_string(C.Node.Index));
        const TAccessibleTree T = Program(C.ProgressShown, C.BoxShown, C.Active);
        EXPECT_EQ(T.Exists(C.Node), C.Role != TRole::None);
        EXPECT_EQ(T.Role(C.Node), C.Role);
        EXPECT_EQ(T.Name(C.Node), C.Name);
        EXPECT_EQ(T.States(C.Node), C.States);
        EXPECT_EQ(T.Extents(C.Node, true), C.Screen);
    }
}

TEST(AccessibleTree, ChildrenParentsAndPresses) {
    const TAccessibleTree T = Program(true, false, Launcher);
    EXPECT_EQ(T.Children(Root), (std::vector<TNode>{Win(Launcher), Win(Progress)}))
        << "no hint, no hidden box";
    EXPECT_EQ(T.Children(Win(Progress)), (std::vector<TNode>{Item(Progress, 0), Item(Progress, 1)}));
    EXPECT_TRUE(T.Children(Item(Launcher, 0)).empty());
    EXPECT_EQ(T.Parent(Item(Progress, 1)), Win(Progress));
    EXPECT_EQ(T.Parent(Win(Progress)), Root);
    EXPECT_EQ(T.IndexInParent(Win(Progress)), 1);
    EXPECT_EQ(T.IndexInParent(Item(Launcher, 2)), 2);
    EXPECT_EQ(T.IndexInParent(Root), -1);
    EXPECT_EQ(T.Extents(Item(Launcher, 2), false), Bounds(295, 168, 82, 17)) << "in its window";

    // A press of a push button is the toolkit's Press event; a label, a bar and a window are not pressed.
    const std::optional<TBackendEvent> P = T.Press(Item(Launcher, 2));
    ASSERT_TRUE(P);
    EXPECT_EQ(P->Kind, TBackendEvent::Press);
    EXPECT_EQ(P->Window, Launcher);
    EXPECT_EQ(P->Item, 2);
    for (const TNode& N : {Item(Progress, 0), Item(Progress, 1), Win(Launcher), Root, Item(Launcher, 7)})
        EXPECT_FALSE(T.Press(N)) << N.Window << " " << N.Index;
}

// New items tell what readers are to hear: a bar's value once for each tenth of its way, and a move of the
// focus.
TEST(AccessibleTree, ChangesAreTheFocusMovesAndTheBarsTenths) {
    struct TCase {
        std::int32_t Max, From, To;
        int FocusFrom, FocusTo;
        std::vector<int> Values;
        int Left, Entered;
    } Cases[] = {
        {1000, 0, 99, -1, -1, {}, -1, -1},      {1000, 99, 100, -1, -1, {1}, -1, -1},
        {1000, 100, 1000, -1, -1, {1}, -1, -1}, {1000, 1000, 1000, -1, -1, {}, -1, -1},
        {0, 0, 0, -1, -1, {}, -1, -1}, // an empty source: no way to go
        {10, 3, 3, -1, 0, {}, -1, 0},           {10, 3, 3, 0, 2, {}, 0, 2},
        {10, 3, 3, 2, 2, {}, -1, -1},           {10, 3, 3, 2, -1, {}, -1, -1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.From) + " to " + std::to_string(C.To) + " of " + std::to_string(C.Max) +
                     ", focus " + std::to_string(C.FocusFrom) + " to " + std::to_string(C.FocusTo));
        TAccessibleTree T;
        T.WindowMade(Progress, TWindowKind::StayOnTop, "InitForm", 0, Bounds(0, 0, 234, 49));
        T.SetItems(Progress, {Label("Inicializace..."), Bar(C.Max, C.From), Button("A", {})}, C.FocusFrom);
        const TAccessibleTree::TChanges Changes =
            T.SetItems(Progress, {Label("Inicializace..."), Bar(C.Max, C.To), Button("A", {})}, C.FocusTo);
        EXPECT_EQ(Changes.Values, C.Values);
        EXPECT_EQ(Changes.FocusLeft, C.Left);
        EXPECT_EQ(Changes.FocusEntered, C.Entered);
    }
}

// The forms feed the tree through the back end: the launcher-like window's areas by their hints with the key
// focus, and a message box over it, its OK button focused.
class AccessibleFormsTest : public HoverFormTest {
  protected:
    void SetUp() override {
        HoverFormTest::SetUp();
        H->NativeMessageBoxes = false;
        H->SetApplicationTitle("Setup");
        F->SetKeyFocus(std::make_unique<TKeyFocus>(
            *F, std::vector<TControl*>{F->HoverBevel1, F->HoverBevel5, F->HoverBevel0}, F->HoverBevel5));
        H->ActivateWindow(F->Handle());
        Settle();
    }
};

TEST_F(AccessibleFormsTest, TheLauncherWindowAndAMessageBoxOverIt) {
    const TNativeWindow W = F->Handle();
    H->PressKey(9);
    Settle();
    TAccessibleTree T = H->AccessibleTree();
    ASSERT_EQ(T.Children(Root), std::vector<TNode>{Win(W)});
    EXPECT_EQ(T.Role(Win(W)), TRole::Frame);
    EXPECT_EQ(T.Name(Win(W)), "Setup");
    ASSERT_EQ(T.Children(Win(W)).size(), 3u);
    EXPECT_EQ(T.Role(Item(W, 0)), TRole::PushButton);
    EXPECT_TRUE(T.States(Item(W, 0)).Focused) << "the first Tab";
    EXPECT_EQ(T.ReadersActive(), W);

    int Waits = 0;
    H->OnWait = [&] {
        if (Waits++ > 0) return;
        T = H->AccessibleTree();
        H->PressKey(13);
    };
    Application->MessageBox("Chyba", "Setup");
    const TNativeWindow B = T.ReadersActive();
    ASSERT_NE(B, W);
    EXPECT_EQ(T.Role(Win(B)), TRole::Alert);
    EXPECT_EQ(T.Children(Win(B)).size(), 2u);
    EXPECT_EQ(T.Name(Item(B, 0)), "Chyba");
    EXPECT_EQ(T.Name(Item(B, 1)), "OK");
    EXPECT_TRUE(T.States(Item(B, 1)).Focused);
    EXPECT_FALSE(T.States(Item(W, 0)).Focused) << "the launcher is not active under the box";
}
} // namespace
