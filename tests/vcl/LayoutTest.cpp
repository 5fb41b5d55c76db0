#include "vcl/LayoutParser.h"

#include <gtest/gtest.h>

namespace {
const char* const Sample = R"(object DEMOAutorunF: TDEMOAutorunF
  Left = 255
  Top = 189
  BorderStyle = bsNone
  Caption = 'DEMOAutorunF'
  ClientHeight = 201
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  object Image1: TImage
    Align = alClient
    Anchors = [akLeft, akTop]
    Stretch = True
    Picture = 'background.jpg'
  end
  object HoverBevel5: THoverBevel
    Left = 295
    Hint = 'Ukon'#232'it'
    Note = 'it''s '#39'quoted'#39#13#10 +
      ' and continued'
    ParentShowHint = False
    OnClick = HoverBevel5Click
    object Inner: TPanel
      Tag = +7
    end
  end
end
)";
} // namespace

TEST(Layout, ParsesAFullLayout) {
    const TLayoutObject Form = ParseLayout(Sample, "DEMO_Setup");
    EXPECT_EQ(Form.Name, "DEMOAutorunF");
    EXPECT_EQ(Form.ClassName, "TDEMOAutorunF");
    EXPECT_EQ(Form.Line, 1);
    ASSERT_EQ(Form.Properties.size(), 12u);
    ASSERT_EQ(Form.Children.size(), 2u);

    const TLayoutProperty& Left = Form.Properties[0];
    EXPECT_EQ(Left.Name, "Left");
    EXPECT_EQ(Left.Value.Kind, TLayoutValue::Integer);
    EXPECT_EQ(Left.Value.Int, 255);
    EXPECT_EQ(Left.Line, 2);

    const TLayoutProperty& Border = Form.Properties[2];
    EXPECT_EQ(Border.Value.Kind, TLayoutValue::Identifier);
    EXPECT_EQ(Border.Value.Text, "bsNone");

    const TLayoutProperty& Height = Form.Properties[7];
    EXPECT_EQ(Height.Name, "Font.Height");
    EXPECT_EQ(Height.Value.Int, -11);
    EXPECT_EQ(Height.Line, 9);

    const TLayoutProperty& Style = Form.Properties[9];
    EXPECT_EQ(Style.Value.Kind, TLayoutValue::Set);
    EXPECT_TRUE(Style.Value.Items.empty());

    const TLayoutObject& Image = Form.Children[0];
    EXPECT_EQ(Image.Name, "Image1");
    EXPECT_EQ(Image.ClassName, "TImage");
    EXPECT_EQ(Image.Line, 14);
    EXPECT_EQ(Image.Properties[1].Value.Items, (std::vector<std::string>{"akLeft", "akTop"}));
    EXPECT_EQ(Image.Properties[3].Value.Kind, TLayoutValue::String);
    EXPECT_EQ(Image.Properties[3].Value.Text, "background.jpg");

    const TLayoutObject& Bevel = Form.Children[1];
    EXPECT_EQ(Bevel.Properties[1].Value.Text, "Ukon\xE8it");
    EXPECT_EQ(Bevel.Properties[2].Value.Text, "it's 'quoted'\r\n and continued");
    EXPECT_EQ(Bevel.Properties[3].Value.Text, "False");
    EXPECT_EQ(Bevel.Properties[4].Value.Text, "HoverBevel5Click");
    ASSERT_EQ(Bevel.Children.size(), 1u);
    EXPECT_EQ(Bevel.Children[0].Properties[0].Value.Int, 7);
}

TEST(Layout, AcceptsWindowsLineEndsAndUpperCaseKeywords) {
    const TLayoutObject Form = ParseLayout("OBJECT F: TForm\r\n  Tag = 1\r\n  Caption = ''\r\nEnd\r\n", "F");
    EXPECT_EQ(Form.Properties[1].Line, 3);
    EXPECT_EQ(Form.Properties[1].Value.Text, "");
}

TEST(Layout, ErrorsNameTheSourceTheLineAndTheWord) {
    const struct {
        const char* Text;
        const char* Message;
    } Cases[] = {
        {"object F: TForm\n  Caption x\nend\n",
         "InitForm, line 2: expected '=' after 'Caption' but found 'x'"},
        {"object F: TForm\n  Tag = 1\n  Left = @\nend\n", "InitForm, line 3: unknown character '@'"},
        {"object F: TForm\n  object P: TPanel\n    Tag = 1\n  end\n",
         "InitForm, line 5: missing 'end' of object 'F' (begun on line 1)"},
        {"object F: TForm\n  Hint = 'Ukon#232it\nend\n",
         "InitForm, line 2: ''Ukon#232it' is an unterminated string"},
        {"object F: TForm\n  Hint = 'a'#300\nend\n", "InitForm, line 2: '#300' is not a byte (#0 to #255)"},
        {"object F: TForm\n  Width = 1.5\nend\n", "InitForm, line 2: '1.5' is not a number"},
        {"object F: TForm\n  Width = 99999999999999999999\nend\n",
         "InitForm, line 2: '99999999999999999999' is too large a number"},
        {"object F: TForm\n  Anchors = [akLeft akTop]\nend\n",
         "InitForm, line 2: expected ',' or ']' in the set of 'Anchors' but found 'akTop'"},
        {"object F: TForm\n  Anchors = [akLeft, 3]\nend\n",
         "InitForm, line 2: expected a name in the set of 'Anchors' but found '3'"},
        {"object F: TForm\n  Caption =\nend\n",
         "InitForm, line 3: expected a value for 'Caption' but found 'end'"},
        {"object F TForm\nend\n", "InitForm, line 1: expected ':' after 'F' but found 'TForm'"},
        {"inherited F: TForm\nend\n", "InitForm, line 1: expected 'object' but found 'inherited'"},
        {"", "InitForm, line 1: expected 'object' but found the end of the text"},
        {"object F: TForm\nend\nend\n",
         "InitForm, line 3: expected the end of the text after 'end' but found 'end'"},
        {"object F: TForm\n  Font. = 1\nend\n", "InitForm, line 2: 'Font.' is not a name"},
        {"object F: TForm\n  = 1\nend\n",
         "InitForm, line 2: expected a property, 'object' or 'end' but found '='"},
        {"object F: TForm\n  Caption = 'a' +\nend\n",
         "InitForm, line 3: expected a string after '+' but found 'end'"},
    };
    for (const auto& C : Cases) {
        try {
            ParseLayout(C.Text, "InitForm");
            ADD_FAILURE() << "no error for " << C.Text;
        } catch (const ELayoutError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
}

TEST(Layout, DeepNestingIsRefusedNotRecursedWithoutEnd) {
    std::string Text;
    for (int I = 0; I < 100000; ++I)
        Text += "object A: TPanel\n";
    try {
        ParseLayout(Text, "Deep");
        ADD_FAILURE();
    } catch (const ELayoutError& E) {
        EXPECT_EQ(E.Message(), "Deep, line 65: objects nested too deeply");
    }
}
