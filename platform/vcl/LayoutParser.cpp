#include "vcl/LayoutParser.h"

#include <cctype>

namespace {
// Nesting deeper than any window needs is refused rather than recursed into without end.
constexpr int MaxDepth = 64;

struct TToken {
    enum TKind { End, Name, Number, Text, Symbol };
    TKind Kind = End;
    std::string Word;  // as written in the source, for messages
    std::string Value; // Name: the name; Text: the bytes
    long long Int = 0;
    int Line = 1;
};

bool IsNameStart(char C) {
    return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}
bool IsNameChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

std::string Quoted(const TToken& T) {
    return T.Kind == TToken::End ? "the end of the text" : "'" + T.Word + "'";
}

class TLayoutParser {
  public:
    TLayoutParser(std::string_view Text, std::string_view Source) : FText(Text), FSource(Source) { Next(); }

    TLayoutObject ParseRoot() {
        TLayoutObject Root = ParseObject(0);
        if (FTok.Kind != TToken::End)
            Fail("expected the end of the text after 'end' but found " + Quoted(FTok));
        return Root;
    }

  private:
    std::string_view FText, FSource;
    size_t FPos = 0;
    int FLine = 1;
    TToken FTok;

    [[noreturn]] void Fail(const std::string& What, int Line = 0) const {
        throw ELayoutError(std::string(FSource) + ", line " + std::to_string(Line ? Line : FTok.Line) + ": " +
                           What);
    }

    bool IsWord(const char* Word) const {
        if (FTok.Kind != TToken::Name || FTok.Value.size() != std::char_traits<char>::length(Word))
            return false;
        for (size_t I = 0; I < FTok.Value.size(); ++I)
            if (std::tolower(static_cast<unsigned char>(FTok.Value[I])) != Word[I]) return false;
        return true;
    }
    bool IsSymbol(char C) const { return FTok.Kind == TToken::Symbol && FTok.Word[0] == C; }

    TLayoutObject ParseObject(int Depth) {
        if (!IsWord("object")) Fail("expected 'object' but found " + Quoted(FTok));
        if (Depth >= MaxDepth) Fail("objects nested too deeply");
        TLayoutObject Obj;
        Obj.Line = FTok.Line;
        Next();
        Obj.Name = ExpectName("a name after 'object'");
        if (!IsSymbol(':')) Fail("expected ':' after '" + Obj.Name + "' but found " + Quoted(FTok));
        Next();
        Obj.ClassName = ExpectName("a class name after '" + Obj.Name + ":'");
        for (;;) {
            if (IsWord("end")) {
                Next();
                return Obj;
            }
            if (IsWord("object"))
                Obj.Children.push_back(ParseObject(Depth + 1));
            else if (FTok.Kind == TToken::Name)
                Obj.Properties.push_back(ParseProperty());
            else if (FTok.Kind == TToken::End)
                Fail("missing 'end' of object '" + Obj.Name + "' (begun on line " + std::to_string(Obj.Line) +
                     ")");
            else
                Fail("expected a property, 'object' or 'end' but found " + Quoted(FTok));
        }
    }

    std::string ExpectName(const std::string& What) {
        if (FTok.Kind != TToken::Name || FTok.Value.find('.') != std::string::npos)
            Fail("expected " + What + " but found " + Quoted(FTok));
        std::string Name = FTok.Value;
        Next();
        return Name;
    }

    TLayoutProperty ParseProperty() {
        TLayoutProperty Prop;
        Prop.Name = FTok.Value;
        Prop.Line = FTok.Line;
        Next();
        if (!IsSymbol('=')) Fail("expected '=' after '" + Prop.Name + "' but found " + Quoted(FTok));
        Next();
        TLayoutValue& V = Prop.Value;
        if (FTok.Kind == TToken::Number) {
            V.Kind = TLayoutValue::Integer;
            V.Int = FTok.Int;
            Next();
        } else if (FTok.Kind == TToken::Name && FTok.Value.find('.') == std::string::npos && !IsWord("end") &&
                   !IsWord("object")) {
            V.Kind = TLayoutValue::Identifier;
            V.Text = FTok.Value;
            Next();
        } else if (FTok.Kind == TToken::Text) {
            V.Kind = TLayoutValue::String;
            V.Text = FTok.Value;
            Next();
            // A long text may go on over several lines: 'first part' + 'second part'.
            while (IsSymbol('+')) {
                Next();
                if (FTok.Kind != TToken::Text) Fail("expected a string after '+' but found " + Quoted(FTok));
                V.Text += FTok.Value;
                Next();
            }
        } else if (IsSymbol('[')) {
            V.Kind = TLayoutValue::Set;
            Next();
            while (!IsSymbol(']')) {
                if (!V.Items.empty()) {
                    if (!IsSymbol(','))
                        Fail("expected ',' or ']' in the set of '" + Prop.Name + "' but found " +
                             Quoted(FTok));
                    Next();
                }
                V.Items.push_back(ExpectName("a name in the set of '" + Prop.Name + "'"));
            }
            Next();
        } else {
            Fail("expected a value for '" + Prop.Name + "' but found " + Quoted(FTok));
        }
        return Prop;
    }

    // The lexer: names (dotted: Font.Height), integers with an optional sign, strings made of 'quoted' parts
    // and #nnn bytes written together, and the symbols : = [ ] , +.
    void Next() {
        SkipSpace();
        FTok = TToken{};
        FTok.Line = FLine;
        if (FPos >= FText.size()) return;
        const size_t Start = FPos;
        const char C = FText[FPos];
        if (IsNameStart(C)) {
            LexName();
        } else if (std::isdigit(static_cast<unsigned char>(C)) ||
                   ((C == '-' || C == '+') && FPos + 1 < FText.size() &&
                    std::isdigit(static_cast<unsigned char>(FText[FPos + 1])))) {
            LexNumber();
        } else if (C == '\'' || C == '#') {
            LexText();
        } else if (C == ':' || C == '=' || C == '[' || C == ']' || C == ',' || C == '+') {
            FTok.Kind = TToken::Symbol;
            ++FPos;
        } else {
            FTok.Word = std::isprint(static_cast<unsigned char>(C))
                            ? std::string(1, C)
                            : "#" + std::to_string(static_cast<unsigned char>(C));
            Fail("unknown character '" + FTok.Word + "'");
        }
        FTok.Word = std::string(FText.substr(Start, FPos - Start));
    }

    void SkipSpace() {
        while (FPos < FText.size() &&
               (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\r' || FText[FPos] == '\n')) {
            if (FText[FPos] == '\n') ++FLine;
            ++FPos;
        }
    }

    // A run of letters, digits, "_" and "." as one word, so that "1.5" or "12px" is named whole.
    std::string_view WordAt(size_t Start) {
        size_t End = Start;
        while (End < FText.size() && (IsNameChar(FText[End]) || FText[End] == '.'))
            ++End;
        return FText.substr(Start, End - Start);
    }

    void LexName() {
        const std::string_view Word = WordAt(FPos);
        for (size_t Dot = 0; (Dot = Word.find('.', Dot)) != std::string_view::npos; ++Dot)
            if (Dot + 1 >= Word.size() || !IsNameStart(Word[Dot + 1])) FailWord(Word, "is not a name");
        FTok.Kind = TToken::Name;
        FTok.Value = std::string(Word);
        FPos += Word.size();
    }

    void LexNumber() {
        const bool Negative = FText[FPos] == '-';
        const size_t Sign = FText[FPos] == '-' || FText[FPos] == '+' ? 1 : 0;
        const std::string_view Word = WordAt(FPos + Sign);
        unsigned long long Magnitude = 0;
        for (char D : Word) {
            if (!std::isdigit(static_cast<unsigned char>(D)))
                FailWord(FText.substr(FPos, Sign + Word.size()), "is not a number");
            Magnitude = Magnitude * 10 + static_cast<unsigned>(D - '0');
            if (Magnitude > (1ull << 63))
                FailWord(FText.substr(FPos, Sign + Word.size()), "is too large a number");
        }
        if (!Negative && Magnitude == (1ull << 63))
            FailWord(FText.substr(FPos, Sign + Word.size()), "is too large a number");
        FTok.Kind = TToken::Number;
        FTok.Int = Negative ? static_cast<long long>(0 - Magnitude) : static_cast<long long>(Magnitude);
        FPos += Sign + Word.size();
    }

    void LexText() {
        FTok.Kind = TToken::Text;
        const size_t Start = FPos;
        while (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) {
            if (FText[FPos] == '#') {
                const std::string_view Digits = WordAt(FPos + 1);
                unsigned Code = 0;
                bool Valid = !Digits.empty() && Digits.size() <= 3;
                for (char D : Digits)
                    Valid = Valid && std::isdigit(static_cast<unsigned char>(D));
                for (char D : Digits)
                    Code = Valid ? Code * 10 + static_cast<unsigned>(D - '0') : 0;
                if (!Valid || Code > 255)
                    FailWord(FText.substr(FPos, 1 + Digits.size()), "is not a byte (#0 to #255)");
                FTok.Value += static_cast<char>(Code);
                FPos += 1 + Digits.size();
                continue;
            }
            for (++FPos;; ++FPos) {
                if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r')
                    FailWord(FText.substr(Start, FPos - Start), "is an unterminated string");
                if (FText[FPos] == '\'') {
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                        FTok.Value += '\'';
                        ++FPos;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                FTok.Value += FText[FPos];
            }
        }
    }

    [[noreturn]] void FailWord(std::string_view Word, const char* What) {
        Fail("'" + std::string(Word) + "' " + What, FLine);
    }
};
} // namespace

TLayoutObject ParseLayout(std::string_view Text, std::string_view SourceName) {
    return TLayoutParser(Text, SourceName).ParseRoot();
}
