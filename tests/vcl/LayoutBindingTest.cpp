#include "support/HoverFixture.h"

#include "vcl/ExtCtrls.h"

namespace {
// A form built from layout text given by the test.
class TTextForm : public TForm {
  public:
    TImage* Image1 = nullptr;
    THoverBevel* HoverBevel1 = nullptr;
    TTextForm(std::string_view Text, bool WithFields = true) : TForm(nullptr) {
        TPublishedTable T{Method("Clicked", this, &TTextForm::Clicked)};
        if (WithFields) {
            T.push_back(Field("Image1", Image1));
            T.push_back(Field("HoverBevel1", HoverBevel1));
        }
        LoadLayoutText(Text, "TestForm", T);
    }
    void Clicked(TObject*) {}
};

std::string Layout(const std::string& ImageProps, const std::string& BevelProps) {
    return "object TestForm: TTestForm\n" // line 1
           "  BorderStyle = bsNone\n"     // 2
           "  ClientWidth = 401\n"        // 3
           "  ClientHeight = 201\n"       // 4
           "  object Image1: TImage\n"    // 5
           "    Align = alClient\n"       // 6
           "    Stretch = True\n" +       // 7
           ImageProps +                   // 8, when given
           "  end\n"
           "  object HoverBevel1: THoverBevel\n"
           "    Left = 24\n"
           "    Anchors = [akLeft, akTop]\n" +
           BevelProps + // 12 without image properties
           "  end\n"
           "end\n";
}

using LayoutBindingTest = HoverTest;

TEST_F(LayoutBindingTest, BuildsControlsPictureAndEvents) {
    TTextForm F(Layout("    Picture = 'background.jpg'\n", "    OnClick = Clicked\n"));
    ASSERT_NE(F.Image1, nullptr);
    ASSERT_NE(F.HoverBevel1, nullptr);
    EXPECT_EQ(F.Image1->BoundsRect(), Bounds(0, 0, 401, 201)); // alClient
    EXPECT_EQ(F.HoverBevel1->Owner(), &F);
    EXPECT_EQ(F.HoverBevel1->Parent(), &F);
    EXPECT_TRUE(F.HoverBevel1->OnClick);
    EXPECT_EQ(F.HoverBevel1->OnClick.Object(), &F);
    ASSERT_NE(F.Image1->Picture().Graphic(), nullptr);
    EXPECT_EQ(F.Image1->Picture().Graphic()->Width(), 400);
    F.Show();
    F.Update();
    // The picture covers the whole client area, stretched: not one pixel of the form's own colour shows.
    int FaceCount = 0;
    for (int Y = 0; Y < 201; Y += 4)
        for (int X = 0; X < 401; X += 4)
            FaceCount += H->Pixel(F.Handle(), X, Y) == Face;
    EXPECT_LT(FaceCount, 20);
}

TEST_F(LayoutBindingTest, ErrorsNameTheLine) {
    const std::pair<std::string, std::string> Cases[] = {
        {Layout("", "    Colour = 5\n"), "TestForm, line 12: unknown property Colour of THoverBevel"},
        {Layout("", "    Shape = bsRound\n"), "TestForm, line 12: Shape: unknown value bsRound"},
        {Layout("", "    OnClick = Missing\n"),
         "TestForm, line 12: OnClick: the form has no published handler Missing"},
        {Layout("", "    Left = 'x'\n"), "TestForm, line 12: Left: a number was expected, not 'x'"},
        {Layout("    Picture = 'nothere.jpg'\n", ""),
         "TestForm, line 8: Picture: The picture nothere.jpg is not in the program"},
        {"object TestForm: TTestForm\n  object Image1: TImages\n  end\nend\n",
         "TestForm, line 2: unknown class TImages"},
        {"object TestForm: TTestForm\n  object Other: TImage\n  end\nend\n",
         "TestForm, line 2: the form has no published field Other"},
        {"object TestForm: TTestForm\n  object Image1: TBevel\n  end\nend\n",
         "TestForm, line 2: the field Image1 of the form is not a TBevel"},
        {"object TestForm: TTestForm\n  object Image1: TImage\n  end\nend\n",
         "TestForm: the layout has no object HoverBevel1"},
    };
    for (const auto& [Text, Message] : Cases) {
        try {
            TTextForm F(Text);
            ADD_FAILURE() << "no error for: " << Message;
        } catch (const ELayoutError& E) {
            EXPECT_EQ(E.Message(), Message);
        }
    }
}

TEST_F(LayoutBindingTest, MissingLayoutResource) {
    struct TNoLayout : TForm {
        TNoLayout() : TForm(nullptr) { LoadLayout("NoSuchForm", {}); }
    };
    EXPECT_THROW(TNoLayout{}, ELayoutError);
}
} // namespace
