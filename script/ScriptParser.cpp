// Story compiler: turns the lines of a source file into declarations and statement blocks.
#include "script/ScriptAst.h"
#include "script/ScriptFormat.h"

#include <set>

namespace script {

namespace {

// Name and Primary refuse these words as names. 'date', 'time' and 'limit' are not listed; they
// act as keywords only inside a scene header.
const std::set<std::string> kKeywords = {"if", "elif", "else", "while", "break", "continue", "goto", "call",
                                         "return", "jump", "halt", "choice", "pass", "debug", "and", "or",
                                         "not", "scene", "label", "script", "character", "alias", "const"};

class Parser {
public:
    // The parser owns the lines, and cur_ points into lines_, so lines_ must not change size while
    // parsing.
    Parser(const std::string& path, std::vector<SourceLine> lines) : path_(path), lines_(std::move(lines)) {}

    SourceFile Run()
    {
        SourceFile file;
        file.path = path_;
        while (line_ < lines_.size()) {
            Begin();
            // Every declaration starts at indentation 0. Declarations with bodies consume their
            // own indented lines, so this loop only sees top-level lines.
            if (cur_->indent != 0)
                Fail(cur_->pos, "unexpected indentation");
            Declaration(file);
        }
        return file;
    }

private:
    // Cursor over the tokens of the current line.
    void Begin()
    {
        cur_ = &lines_[line_];
        tok_ = 0;
    }
    bool AtEnd() const { return tok_ >= cur_->tokens.size(); }
    const Token& Peek(size_t ahead = 0) const
    {
        // Reading past the end yields an empty punctuation token; IsPunct and IsWord also check
        // the bound, so that token never matches.
        static const Token kEnd{Tok::Punct, "", 0, {}, {}};
        return tok_ + ahead < cur_->tokens.size() ? cur_->tokens[tok_ + ahead] : kEnd;
    }
    SourcePos HerePos() const
    {
        if (!AtEnd())
            return Peek().pos;
        // At the end of a line, the position is just past the last token. Strings add 2 for their
        // quotes, so "hi" at column 5 gives column 9. tokens is never empty, because LexSource
        // drops empty lines.
        const Token& last = cur_->tokens.back();
        return {last.pos.line, last.pos.column + static_cast<int>(last.text.size()) + (last.kind == Tok::String ? 2 : 0)};
    }
    bool IsPunct(const char* p, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return tok_ + ahead < cur_->tokens.size() && t.kind == Tok::Punct && t.text == p;
    }
    bool IsWord(const char* w, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return tok_ + ahead < cur_->tokens.size() && t.kind == Tok::Ident && t.text == w;
    }
    bool Accept(const char* p)
    {
        if (!IsPunct(p))
            return false;
        ++tok_;
        return true;
    }
    void Expect(const char* p)
    {
        if (!Accept(p))
            Fail(HerePos(), std::string("expected '") + p + "'");
    }
    Token Next(Tok kind, const char* what)
    {
        if (AtEnd() || Peek().kind != kind)
            Fail(HerePos(), std::string("expected ") + what);
        return cur_->tokens[tok_++];
    }
    std::string Name(const char* what)
    {
        const Token t = Next(Tok::Ident, what);
        if (kKeywords.count(t.text))
            Fail(t.pos, "'" + t.text + "' is a keyword");
        return t.text;
    }
    // Advancing line_ here is what moves the parser on. Each statement parser calls it once per
    // line it consumes, before reading any nested block.
    void EndOfLine()
    {
        if (!AtEnd())
            Fail(Peek().pos, "unexpected '" + Peek().text + "'");
        ++line_;
    }
    [[noreturn]] void Fail(SourcePos pos, const std::string& message) const
    {
        throw CompileError(path_, pos.line, pos.column, message);
    }

    int SmallInt(int lo, int hi, const char* what)
    {
        const Token t = Next(Tok::Int, what);
        // The range applies to the lexed value, so month 13 or minute 60 fails.
        if (t.value < lo || t.value > hi)
            Fail(t.pos, std::string(what) + " out of range");
        return static_cast<int>(t.value);
    }

    SceneDate Date(bool withTime)
    {
        SceneDate d;
        d.month = SmallInt(1, 12, "month");
        Expect("/");
        d.day = SmallInt(1, 31, "day");
        if (withTime) {
            d.hour = SmallInt(0, 23, "hour");
            Expect(":");
            d.minute = SmallInt(0, 59, "minute");
        }
        return d;
    }

    void Declaration(SourceFile& file)
    {
        const Token head = Next(Tok::Ident, "a declaration");
        // Any declaration before 'script NUMBER' is an error, so that must be the first
        // declaration.
        if (head.text != "script" && file.number < 0)
            Fail(head.pos, "a file must begin with 'script NUMBER'");
        if (head.text == "script") {
            if (file.number >= 0)
                Fail(head.pos, "'script' given twice");
            file.numberPos = head.pos;
            file.number = SmallInt(1, 65535, "script number");
            EndOfLine();
        } else if (head.text == "character") {
            NamedValue v{Name("a character id"), head.pos, {}, 0};
            v.text = Next(Tok::String, "the character's display name").text;
            file.characters.push_back(v);
            EndOfLine();
        } else if (head.text == "alias") {
            NamedValue v{Name("an alias name"), head.pos, {}, 0};
            Expect("=");
            v.text = Next(Tok::Ident, "a storage name such as v3 or f12").text;
            file.aliases.push_back(v);
            EndOfLine();
        } else if (head.text == "const") {
            NamedValue v{Name("a constant name"), head.pos, {}, 0};
            Expect("=");
            const bool negative = Accept("-");
            const Token t = Next(Tok::Int, "an integer");
            // Accepts both signed and unsigned 32-bit forms: -0x80000000 and 0xFFFFFFFF pass,
            // while -0x80000001 fails.
            v.value = negative ? -t.value : t.value;
            if (v.value < INT32_MIN || v.value > 0xFFFFFFFFll)
                Fail(t.pos, "constant out of range");
            file.constants.push_back(v);
            EndOfLine();
        } else if (head.text == "scene" || head.text == "label") {
            file.labels.push_back(Label(head));
        } else {
            Fail(head.pos, "expected 'script', 'scene', 'label', 'character', 'alias' or 'const'");
        }
    }

    LabelDecl Label(const Token& head)
    {
        LabelDecl decl;
        // The label's position is that of its name, not of the 'scene' or 'label' keyword.
        decl.pos = Peek().pos;
        decl.name = Name("a name");
        decl.isScene = head.text == "scene";
        if (decl.name.size() > 63)
            Fail(decl.pos, "names are at most 63 bytes");
        // Scene options may come in any order, and a repeated option replaces the earlier value.
        // For a plain label the loop is skipped, so any option fails at the expected ':'.
        while (decl.isScene && !IsPunct(":")) {
            if (IsWord("date")) {
                ++tok_;
                decl.date = Date(false);
                if (IsWord("time")) {
                    ++tok_;
                    decl.date->hour = SmallInt(0, 23, "hour");
                    Expect(":");
                    decl.date->minute = SmallInt(0, 59, "minute");
                }
            } else if (IsWord("limit")) {
                ++tok_;
                decl.limit = Date(true);
            } else {
                Fail(HerePos(), "expected 'date', 'limit' or ':'");
            }
        }
        Expect(":");
        EndOfLine();
        decl.body = ParseBlock(0);
        return decl;
    }

    // The lines indented deeper than parentIndent, all at the indentation of the first.
    Block ParseBlock(int parentIndent)
    {
        Block block;
        // At the end of the file, the error points at the last line.
        if (line_ >= lines_.size() || lines_[line_].indent <= parentIndent) {
            const SourcePos pos = line_ < lines_.size() ? lines_[line_].pos : lines_.back().pos;
            Fail(pos, "expected an indented block");
        }
        const int indent = lines_[line_].indent;
        // The block ends at the first line indented no deeper than the parent. Nested blocks are
        // consumed by their statements, so any other depth here is stray indentation.
        while (line_ < lines_.size() && lines_[line_].indent > parentIndent) {
            Begin();
            if (cur_->indent != indent)
                Fail(cur_->pos, "indentation does not match the block");
            block.push_back(Statement(indent));
        }
        return block;
    }

    Stmt Statement(int indent)
    {
        // Statement forms are tried in order: quoted text, keywords, command names, a character id
        // followed by text, and finally assignment. A command name at the start of a line is
        // therefore never read as an assignment target.
        Stmt s{};
        s.pos = Peek().pos;
        const Token& first = Peek();
        if (first.kind == Tok::String) {
            s.kind = StmtKind::Message;
            s.text = Next(Tok::String, "text");
            // With two strings on a line, the first is the speaker's text and the second is the
            // message.
            if (!AtEnd() && Peek().kind == Tok::String) {
                s.speakerText = s.text;
                s.text = Next(Tok::String, "text");
            }
            EndOfLine();
            return s;
        }
        if (first.kind != Tok::Ident)
            Fail(first.pos, "expected a statement");
        const std::string word = first.text;
        if (word == "if")
            return If(indent);
        if (word == "while") {
            ++tok_;
            s.kind = StmtKind::While;
            s.conditions.push_back(Expression());
            Expect(":");
            EndOfLine();
            s.blocks.push_back(ParseBlock(indent));
            return s;
        }
        if (word == "choice")
            return Choice(indent);
        if (word == "elif" || word == "else")
            Fail(first.pos, "'" + word + "' without 'if'");
        static const std::pair<const char*, StmtKind> kSimple[] = {
            {"break", StmtKind::Break}, {"continue", StmtKind::Continue}, {"halt", StmtKind::Halt},
            {"pass", StmtKind::Pass}, {"debug", StmtKind::Debug}};
        for (const auto& [text, kind] : kSimple) {
            if (word == text) {
                ++tok_;
                s.kind = kind;
                EndOfLine();
                return s;
            }
        }
        if (word == "goto" || word == "jump" || word == "call") {
            ++tok_;
            s.kind = word == "goto" ? StmtKind::Goto : word == "jump" ? StmtKind::Jump : StmtKind::Call;
            s.name = Name("a label name");
            // Only call accepts 'script.label'; goto and jump take a bare label.
            if (s.kind == StmtKind::Call && Accept("."))
                s.name += "." + Name("a label name");
            EndOfLine();
            return s;
        }
        if (word == "return") {
            ++tok_;
            s.kind = StmtKind::Return;
            // A bare 'return' has no argument.
            if (!AtEnd())
                s.args.push_back(Expression());
            EndOfLine();
            return s;
        }
        if (FindCommand(word) >= 0) {
            ++tok_;
            s.kind = StmtKind::Command;
            s.name = word;
            s.args = Arguments();
            EndOfLine();
            return s;
        }
        // An identifier followed by a string, such as 'alice "Hello"', is a message from that
        // character.
        if (Peek(1).kind == Tok::String && tok_ + 1 < cur_->tokens.size()) {
            s.kind = StmtKind::Message;
            s.name = Name("a character id");
            s.text = Next(Tok::String, "text");
            EndOfLine();
            return s;
        }
        s.kind = StmtKind::Assign;
        // The target is parsed as a primary, which reads forms such as 'x' or 'v[3]'.
        s.target = Primary();
        static const char* kAssign[] = {"=", "+=", "-=", "*=", "/=", "%="};
        for (const char* op : kAssign) {
            if (Accept(op)) {
                s.op = op;
                s.args.push_back(Expression());
                EndOfLine();
                return s;
            }
        }
        // Fail never returns, so this path needs no return value.
        Fail(HerePos(), "expected '=' (or an unknown command name)");
    }

    std::vector<ExprPtr> Arguments()
    {
        std::vector<ExprPtr> args;
        if (AtEnd())
            return args;
        // Arguments are either a bare list such as 'cmd 1, 2' or a parenthesised one such as
        // 'cmd(1, 2)', and 'cmd()' gives none. A bare list that starts with '(' is read as
        // parenthesised, so 'cmd (1) + 2' fails at the '+'.
        const bool parenthesised = IsPunct("(");
        if (parenthesised) {
            ++tok_;
            if (Accept(")"))
                return args;
        }
        do
            args.push_back(Expression());
        while (Accept(","));
        if (parenthesised)
            Expect(")");
        return args;
    }

    Stmt If(int indent)
    {
        Stmt s{};
        s.kind = StmtKind::If;
        s.pos = Peek().pos;
        ++tok_;
        s.conditions.push_back(Expression());
        Expect(":");
        EndOfLine();
        s.blocks.push_back(ParseBlock(indent));
        // elif and else continue the chain only at the if's own indentation, and else ends it. Any
        // other line ends the statement and is left for the enclosing block, since Begin only
        // resets the cursor. blocks holds the if body, then each elif body, then the else body if
        // there is one.
        while (line_ < lines_.size() && lines_[line_].indent == indent) {
            Begin();
            if (IsWord("elif")) {
                ++tok_;
                s.conditions.push_back(Expression());
                Expect(":");
                EndOfLine();
                s.blocks.push_back(ParseBlock(indent));
            } else if (IsWord("else")) {
                ++tok_;
                Expect(":");
                EndOfLine();
                s.blocks.push_back(ParseBlock(indent));
                break;
            } else {
                break;
            }
        }
        return s;
    }

    Stmt Choice(int indent)
    {
        Stmt s{};
        s.kind = StmtKind::Choice;
        s.pos = Peek().pos;
        ++tok_;
        Expect(":");
        EndOfLine();
        if (line_ >= lines_.size() || lines_[line_].indent <= indent)
            Fail(s.pos, "a choice needs at least one arm");
        const int armIndent = lines_[line_].indent;
        while (line_ < lines_.size() && lines_[line_].indent > indent) {
            Begin();
            if (cur_->indent != armIndent)
                Fail(cur_->pos, "indentation does not match the choice arms");
            ChoiceArm arm;
            arm.text = Next(Tok::String, "the quoted text of a choice arm");
            if (IsWord("if")) {
                ++tok_;
                // The first arm is always unconditional.
                if (s.arms.empty())
                    Fail(HerePos(), "the first choice is always offered and cannot have a condition");
                arm.condition = Expression();
            }
            Expect(":");
            EndOfLine();
            arm.body = ParseBlock(armIndent);
            s.arms.push_back(std::move(arm));
            // The count is checked after the arm is parsed. cur_ then points at the last line read
            // in that arm's body, which is where the error is reported.
            if (s.arms.size() > 4)
                Fail(cur_->pos, "a choice has at most 4 arms");
        }
        return s;
    }

    // Expressions, lowest precedence first.
    ExprPtr Expression() { return Or(); }

    ExprPtr MakeBinary(const std::string& op, SourcePos pos, ExprPtr a, ExprPtr b)
    {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->op = op;
        e->pos = pos;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    ExprPtr Or()
    {
        // Precedence from loosest to tightest: or, and, not, comparisons, + and -, then *, / and
        // %, then unary minus, then primaries. Binary levels are left-associative, so 'a - b - c'
        // is '(a - b) - c'.
        ExprPtr left = And();
        while (IsWord("or")) {
            const SourcePos pos = Peek().pos;
            ++tok_;
            left = MakeBinary("or", pos, std::move(left), And());
        }
        return left;
    }

    ExprPtr And()
    {
        ExprPtr left = Not();
        while (IsWord("and")) {
            const SourcePos pos = Peek().pos;
            ++tok_;
            left = MakeBinary("and", pos, std::move(left), Not());
        }
        return left;
    }

    ExprPtr Not()
    {
        if (IsWord("not")) {
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->op = "not";
            e->pos = Peek().pos;
            ++tok_;
            // not binds looser than comparisons, so 'not a == b' is 'not (a == b)', and 'not not
            // x' nests.
            e->args.push_back(Not());
            return e;
        }
        return Comparison();
    }

    ExprPtr Comparison()
    {
        ExprPtr left = Sum();
        static const char* kOps[] = {"==", "!=", "<=", ">=", "<", ">"};
        // Comparisons chain left to right, so '1 < 2 < 3' is '(1 < 2) < 3'.
        for (bool again = true; again;) {
            again = false;
            for (const char* op : kOps) {
                if (IsPunct(op)) {
                    const SourcePos pos = Peek().pos;
                    ++tok_;
                    left = MakeBinary(op, pos, std::move(left), Sum());
                    again = true;
                    break;
                }
            }
        }
        return left;
    }

    ExprPtr Sum()
    {
        ExprPtr left = Product();
        while (IsPunct("+") || IsPunct("-")) {
            const Token op = Peek();
            ++tok_;
            left = MakeBinary(op.text, op.pos, std::move(left), Product());
        }
        return left;
    }

    ExprPtr Product()
    {
        ExprPtr left = Unary();
        while (IsPunct("*") || IsPunct("/") || IsPunct("%")) {
            const Token op = Peek();
            ++tok_;
            left = MakeBinary(op.text, op.pos, std::move(left), Unary());
        }
        return left;
    }

    ExprPtr Unary()
    {
        if (IsPunct("-")) {
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->op = "-";
            e->pos = Peek().pos;
            ++tok_;
            // Unary minus binds tighter than multiplication, so '-a * b' is '(-a) * b'.
            e->args.push_back(Unary());
            return e;
        }
        return Primary();
    }

    ExprPtr Primary()
    {
        auto e = std::make_unique<Expr>();
        // The position is taken before the token is consumed, so it is that token's own position.
        e->pos = HerePos();
        if (AtEnd())
            Fail(e->pos, "expected a value");
        const Token t = cur_->tokens[tok_++];
        if (t.kind == Tok::Int) {
            e->kind = ExprKind::Int;
            e->value = t.value;
            return e;
        }
        if (t.kind == Tok::String) {
            e->kind = ExprKind::String;
            e->name = t.text;
            e->textPos = t.textPos;
            return e;
        }
        if (t.kind == Tok::Punct && t.text == "(") {
            ExprPtr inner = Expression();
            Expect(")");
            // Parentheses add no node; the inner expression keeps its own position.
            return inner;
        }
        if (t.kind != Tok::Ident)
            Fail(t.pos, "expected a value");
        // Handles 'call label' or 'call script.label' used as a value.
        if (t.text == "call") {
            e->kind = ExprKind::CallLabel;
            e->name = Name("a label name");
            if (Accept("."))
                e->name += "." + Name("a label name");
            return e;
        }
        if (kKeywords.count(t.text))
            Fail(t.pos, "'" + t.text + "' is a keyword");
        e->name = t.text;
        // A name followed by '(' is a command with parenthesised arguments. A name followed by '['
        // is an indexed value, and anything else is a plain name.
        if (IsPunct("(")) {
            e->kind = ExprKind::Command;
            e->args = Arguments();
            return e;
        }
        if (Accept("[")) {
            e->kind = ExprKind::Index;
            e->args.push_back(Expression());
            Expect("]");
            return e;
        }
        e->kind = ExprKind::Name;
        return e;
    }

    std::string path_;
    std::vector<SourceLine> lines_;
    size_t line_ = 0;
    const SourceLine* cur_ = nullptr;
    size_t tok_ = 0;
};

} // namespace

SourceFile ParseSource(const std::string& path, const std::string& text)
{
    std::vector<SourceLine> lines = LexSource(path, text);
    // A file with no tokens at all fails at 1:1.
    if (lines.empty())
        throw CompileError(path, 1, 1, "a file must begin with 'script NUMBER'");
    return Parser(path, std::move(lines)).Run();
}

} // namespace script
