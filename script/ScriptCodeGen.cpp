/*
 * Compiles one parsed source file into a CompiledScript: a code byte array, a string table, a call
 * table and label offsets. Run first registers every label name, so that calls to labels later in
 * the file are known to be local, then emits one block per label, and finally patches the jump
 * operands and the offsets in local call records. While emitting, the generator tracks how many
 * lines of the message window are in use (LayoutState); messages and Join use this to decide where
 * page breaks go. Every error throws CompileError through Fail, so generation stops at the first
 * one.
 */
#include "script/ScriptCodeGen.h"

#include "script/ScriptFormat.h"
#include "script/ScriptLayout.h"

#include <cstring>
#include <regex>

namespace script {

namespace {

// Both the byte size of a Text string and the bytes it shows are kept at or under this.
constexpr int32_t kTextLimit = 255;
constexpr int kAdvPageLines = 4;
constexpr int kNovelPageLines = 16;

// A count of 0 means the family takes no index; get and set are opcodes, or -1 when there is none.
struct Family {
    const char* name;
    int count;
    int get;   // -1: none
    int set;   // -1: read only
};

// Storage families; "result" and "second" have no index.
constexpr Family kFamilies[] = {
    {"v", 64, kGetVar, kSetVar},          {"f", 512, kGetFlag, kSetFlag},
    {"sysf", 64, kGetSysFlag, kSetSysFlag}, {"sysv", 8, kGetSysVar, kSetSysVar},
    {"str", 16, -1, kSetString},          {"saved_sysf", 64, kGetSavedSysFlag, -1},
    {"saved_sysv", 8, kGetSavedSysVar, -1}, {"result", 0, kGetResult, kSetResult},
    {"second", 0, kGetSecond, -1},
};

struct Storage {
    const Family* family = nullptr;
    int index = 0;
};

const Family* FindFamily(const std::string& name)
{
    for (const Family& f : kFamilies) {
        if (name == f.name)
            return &f;
    }
    return nullptr;
}

// "v12" -> (v, 12); "result" -> (result, 0).
bool ParseStorage(const std::string& name, Storage& out)
{
    // The digit count is limited to four so that stoi cannot overflow; the index range is checked
    // later by StorageOf.
    static const std::regex kPattern("^(v|f|sysf|sysv|str|saved_sysf|saved_sysv)([0-9]+)$");
    std::smatch m;
    // These take no index, so out.index stays 0.
    if (name == "result" || name == "second") {
        out.family = FindFamily(name);
        return true;
    }
    if (!std::regex_match(name, m, kPattern) || m[2].length() > 4)
        return false;
    out.family = FindFamily(m[1]);
    out.index = std::stoi(m[2]);
    return true;
}

// Where the compiler stands in the message window: the mode and how many page lines are in use (-1 when
// it cannot know).
struct LayoutState {
    bool novel = false;
    // Unknown (-1) after anything the compiler cannot follow, such as goto, call, loops or a Text
    // command.
    int used = -1;
    bool operator==(const LayoutState&) const = default;
};

class Generator {
public:
    Generator(const SourceFile& file, const ProjectNames& names) : file_(file), names_(names) {}

    CompiledScript Run()
    {
        // The first pass records each name with offset -1 and refuses duplicates; GenCall tests
        // membership before the block exists.
        for (const LabelDecl& label : file_.labels) {
            if (out_.labelOffsets.count(label.name))
                Fail(label.pos, "'" + label.name + "' is already defined in this file");
            out_.labelOffsets[label.name] = -1;
        }
        for (const LabelDecl& label : file_.labels)
            LabelBlock(label);
        ResolveFixups();
        out_.labelCount = static_cast<uint32_t>(file_.labels.size());
        return std::move(out_);
    }

private:
    [[noreturn]] void Fail(SourcePos pos, const std::string& message) const
    {
        throw CompileError(file_.path, pos.line, pos.column, message);
    }

    // Code emission.
    std::vector<uint8_t>& Code() { return out_.code; }
    int32_t Here() const { return static_cast<int32_t>(out_.code.size()); }
    // Little-endian: U32(0x12345678) appends 78 56 34 12, the low half first.
    void U16(std::vector<uint8_t>& v, uint32_t x)
    {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
    void U32(std::vector<uint8_t>& v, uint32_t x)
    {
        U16(v, x & 0xFFFF);
        U16(v, x >> 16);
    }
    void Patch32(std::vector<uint8_t>& v, size_t at, uint32_t x)
    {
        for (int k = 0; k < 4; ++k)
            v[at + k] = static_cast<uint8_t>(x >> (8 * k));
    }
    void Op(int op) { U16(Code(), static_cast<uint32_t>(op)); }
    void Push(int64_t value)
    {
        Op(kPush);
        // The value is truncated to 32 bits, the operand size of the push.
        U32(Code(), static_cast<uint32_t>(value));
    }
    void Command(const char* name) { Op(kCommandBase + FindCommand(name)); }

    // Jumps to places inside the code block, patched once every place is known.
    int NewMark()
    {
        marks_.push_back(-1);
        return static_cast<int>(marks_.size()) - 1;
    }
    void Bind(int mark) { marks_[mark] = Here(); }
    void JumpTo(int op, int mark)
    {
        // The fixup records where the opcode starts; the 32-bit operand is written as 0 until
        // ResolveFixups.
        jumps_.push_back({Here(), mark, {}, {}});
        Op(op);
        U32(Code(), 0);
    }
    void JumpToLabel(const std::string& name, SourcePos pos)
    {
        jumps_.push_back({Here(), -1, name, pos});
        Op(kJump);
        U32(Code(), 0);
    }
    void ResolveFixups()
    {
        for (const Fixup& f : jumps_) {
            int32_t target;
            if (f.mark >= 0) {
                target = marks_[f.mark];
            } else {
                auto it = entries_.find(f.label);
                if (it == entries_.end())
                    Fail(f.pos, "no label '" + f.label + "' in this file (use 'jump' for a scene, 'call' for another file)");
                target = it->second;
            }
            // The operand sits two bytes after the opcode and is relative to the opcode's start: a
            // jump at 100 to 140 stores 40, and a backward jump wraps as a negative value.
            Patch32(out_.code, static_cast<size_t>(f.at) + 2, static_cast<uint32_t>(target - f.at));
        }
        for (const auto& [at, label] : localCalls_)
            Patch32(out_.calls, at, static_cast<uint32_t>(out_.labelOffsets.at(label)));
    }

    // Tables.
    int32_t AddString(const std::string& text, SourcePos pos)
    {
        // The length field counts its own two bytes, the text and the closing zero, and must fit
        // in 16 bits.
        if (text.size() + 3 > 0xFFFF)
            Fail(pos, "text too long");
        if (out_.stringCount >= 0xFFFF)
            Fail(pos, "too many texts in one file (at most 65535)");
        U16(out_.strings, static_cast<uint32_t>(text.size() + 3));
        out_.strings.insert(out_.strings.end(), text.begin(), text.end());
        out_.strings.push_back(0);
        // String ids start at 1; 0 is kept for "no text" in GenString.
        return static_cast<int32_t>(++out_.stringCount);
    }
    int32_t CallRecord(uint16_t kind, const std::string& target)
    {
        // The kind is part of the key, so identical calls share one record, while a local and a
        // far call with the same name do not.
        const std::string key = std::to_string(kind) + ":" + target;
        auto it = callIndex_.find(key);
        if (it != callIndex_.end())
            return it->second;
        const int32_t at = static_cast<int32_t>(out_.calls.size());
        // Local: 2 bytes size, 2 bytes kind and a 4-byte offset, 8 in all. Otherwise the 4-byte
        // head plus the name and its closing zero.
        const size_t size = kind == kCallLocal ? 8 : 4 + target.size() + 1;
        U16(out_.calls, static_cast<uint32_t>(size));
        U16(out_.calls, kind);
        if (kind == kCallLocal) {
            // Records where the 32-bit offset starts, so ResolveFixups can fill in the label's
            // block start.
            localCalls_.push_back({out_.calls.size(), target});
            U32(out_.calls, 0);
        } else {
            out_.calls.insert(out_.calls.end(), target.begin(), target.end());
            out_.calls.push_back(0);
        }
        callIndex_[key] = at;
        return at;
    }

    void LabelBlock(const LabelDecl& label)
    {
        // Block header: a 32-bit length patched at the end, a 16-bit name field size, a 32-bit
        // zero, then the name and a zero. entries_ marks the first instruction after it.
        const int32_t start = Here();
        out_.labelOffsets[label.name] = start;
        const uint32_t nameField = static_cast<uint32_t>(label.name.size() + 1);
        U32(Code(), 0);
        U16(Code(), nameField);
        U32(Code(), 0);
        Code().insert(Code().end(), label.name.begin(), label.name.end());
        Code().push_back(0);
        entries_[label.name] = Here();
        // How a label is reached is not known, so the layout starts unknown and no loop is open.
        layout_ = LayoutState{};
        loops_.clear();
        GenBlock(label.body);
        // Execution never runs into the next block: the end returns (or ends the script at the top).
        Op(kReturn);
        // The length runs from the header through the closing return.
        Patch32(Code(), static_cast<size_t>(start), static_cast<uint32_t>(Here() - start));
    }

    // Names.
    bool ResolveStorage(const std::string& name, Storage& out) const
    {
        auto alias = names_.aliases.find(name);
        // An alias is replaced once; the text it stands for is parsed as a storage name and is not
        // looked up as an alias again.
        return ParseStorage(alias != names_.aliases.end() ? alias->second : name, out);
    }
    Storage StorageOf(const Expr& e)
    {
        Storage s;
        if (!ResolveStorage(e.name, s))
            Fail(e.pos, "unknown name '" + e.name + "'");
        // Families without an index (count 0) skip the range check.
        if (s.family->count > 0 && (s.index < 0 || s.index >= s.family->count))
            Fail(e.pos, "'" + e.name + "' is out of range (" + s.family->name + "0 to " + s.family->name +
                            std::to_string(s.family->count - 1) + ")");
        return s;
    }

    // Expressions.
    void GenExpr(const Expr& e)
    {
        switch (e.kind) {
        case ExprKind::Int: Push(e.value); return;
        case ExprKind::String: Fail(e.pos, "text is not a number");
        case ExprKind::Name: {
            // A constant wins over a storage name of the same spelling.
            auto constant = names_.constants.find(e.name);
            if (constant != names_.constants.end()) {
                Push(constant->second);
                return;
            }
            const Storage s = StorageOf(e);
            if (s.family->get < 0)
                Fail(e.pos, "'" + e.name + "' holds text, not a number");
            // Indexed families take the index from the stack before the get; result and second
            // push nothing.
            if (s.family->count > 0)
                Push(s.index);
            Op(s.family->get);
            return;
        }
        case ExprKind::Index: {
            const Family* f = FindFamily(e.name);
            if (f == nullptr || f->count == 0)
                Fail(e.pos, "'" + e.name + "' cannot be indexed (v, f, sysf, sysv, saved_sysf, saved_sysv can)");
            if (f->get < 0)
                Fail(e.pos, "'" + e.name + "' holds text, not a number");
            // The index is computed at run time, so it is not range-checked here.
            GenExpr(*e.args[0]);
            Op(f->get);
            return;
        }
        case ExprKind::Unary:
            // A negated literal becomes a single push; any other negation is computed as 0 - x.
            if (e.op == "-" && e.args[0]->kind == ExprKind::Int) {
                Push(-e.args[0]->value);
                return;
            }
            if (e.op == "-") {
                Push(0);
                GenExpr(*e.args[0]);
                Op(kSub);
                return;
            }
            GenExpr(*e.args[0]);
            Op(kNot);
            return;
        case ExprKind::Binary: {
            static const std::map<std::string, int> kOps = {
                {"*", kMul}, {"/", kDiv}, {"%", kMod}, {"+", kAdd}, {"-", kSub}, {"<", kLess}, {"<=", kLessEq},
                {">", kGreater}, {">=", kGreaterEq}, {"==", kEqual}, {"!=", kNotEqual}, {"and", kAnd}, {"or", kOr}};
            // The left operand is pushed first, then the right; the operator takes both.
            GenExpr(*e.args[0]);
            GenExpr(*e.args[1]);
            Op(kOps.at(e.op));
            return;
        }
        case ExprKind::Command: {
            if (e.name == "sign") {
                if (e.args.size() != 1)
                    Fail(e.pos, "sign takes one value");
                GenExpr(*e.args[0]);
                Op(kSign);
                return;
            }
            const int index = FindCommand(e.name);
            if (index < 0)
                Fail(e.pos, "unknown function '" + e.name + "'");
            if (!script::Command(index).returnsValue)
                Fail(e.pos, "'" + e.name + "' gives no value");
            GenCommand(index, e.args, e.pos);
            return;
        }
        case ExprKind::CallLabel:
            GenCall(e.name, e.pos);
            return;
        }
    }

    // A string reference: a literal, a string variable, or 0 for no text.
    void GenString(const Expr& e, TextMode mode, bool choice)
    {
        if (e.kind == ExprKind::String) {
            const std::vector<TextAtom> atoms = ParseAtoms(e.name, e.textPos, mode);
            std::string out;
            if (mode == TextMode::Raw) {
                // Raw mode is used for text assigned to a string variable.
                out = TextOut(atoms);
                if (out.size() >= 192)
                    Fail(e.pos, "a string variable holds less than 192 bytes");
            } else if (choice) {
                // A choice must fit one line of the choice window, both in width and in bytes.
                for (const TextAtom& a : atoms) {
                    if (a.kind == TextAtom::Line || a.kind == TextAtom::Page)
                        Fail(e.pos, "a choice is one line");
                }
                if (TextWidth(atoms) > kLineWidth || TextBytes(atoms) > kLineBytes)
                    Fail(e.pos, "the choice is longer than one line of the choice window");
                out = TextOut(atoms);
            } else {
                // Text for a Text command is laid out into lines and joined with \n or \p marks.
                out = JoinLines(LayoutText(atoms));
                if (out.size() > static_cast<size_t>(kTextLimit))
                    Fail(e.pos, "a Text command shows at most 255 bytes (write a message line instead)");
            }
            Push(AddString(out, e.pos));
            return;
        }
        // A literal 0 stands for no text.
        if (e.kind == ExprKind::Int && e.value == 0) {
            Push(0);
            return;
        }
        if (e.kind == ExprKind::Name) {
            Storage s;
            // A lookup that does not fail tests the family first; StorageOf then checks the index
            // range.
            if (ResolveStorage(e.name, s) && s.family == FindFamily("str")) {
                const Storage checked = StorageOf(e);
                // The index ORed with kStringVarBit marks a string-variable reference, set apart
                // from string table ids.
                Push(static_cast<int64_t>(kStringVarBit | static_cast<uint32_t>(checked.index)));
                return;
            }
        }
        if (e.kind == ExprKind::Index && e.name == "str") {
            // For str[x] the same mark is added at run time: x + kStringVarBit.
            GenExpr(*e.args[0]);
            Push(static_cast<int64_t>(kStringVarBit));
            Op(kAdd);
            return;
        }
        Fail(e.pos, "expected a quoted text or a string variable");
    }

    std::string JoinLines(const std::vector<LayoutLine>& lines)
    {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                out += lines[i].pageBreakBefore ? "\\p" : "\\n";
            out += lines[i].out;
        }
        return out;
    }

    std::vector<TextAtom> ParseAtoms(const std::string& raw, SourcePos at, TextMode mode)
    {
        // Maps {name} in text to a runtime placeholder: v12 becomes %v12, str3 becomes %s3, result
        // becomes %r. The offset moves the error column to the name inside the text.
        const ValueResolver values = [&](const std::string& name, int offset) {
            Storage s;
            if (ResolveStorage(name, s)) {
                if (s.family->name == std::string("v") && s.index < 64)
                    return TextValue{"%v" + std::to_string(s.index), false};
                if (s.family->name == std::string("str") && s.index < 16)
                    return TextValue{"%s" + std::to_string(s.index), true};
                if (s.family->name == std::string("result"))
                    return TextValue{"%r", false};
            }
            Fail({at.line, at.column + offset}, "'{" + name + "}': only scene variables, string variables and result can be shown");
        };
        const TextError error = [&](int offset, const std::string& message) {
            Fail({at.line, at.column + offset}, message);
        };
        return ParseText(raw, mode, values, error);
    }

    void GenCommand(int index, const std::vector<ExprPtr>& args, SourcePos pos)
    {
        const CommandInfo& info = script::Command(index);
        if (args.size() != info.args)
            Fail(pos, std::string(info.name) + " takes " + std::to_string(info.args) + " argument" +
                          (info.args == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
        for (size_t k = 0; k < args.size(); ++k) {
            // Bit k of stringArgs marks argument k as text; only Select applies the one-line
            // choice rules.
            if (info.stringArgs >> k & 1)
                GenString(*args[k], TextMode::Message, index == FindCommand("Select"));
            else
                GenExpr(*args[k]);
        }
        Op(kCommandBase + index);
    }

    void GenCall(const std::string& target, SourcePos pos)
    {
        const size_t dot = target.find('.');
        // A name without a dot that is a label of this file becomes a local call at once.
        if (dot == std::string::npos && out_.labelOffsets.count(target)) {
            Push(CallRecord(kCallLocal, target));
            Op(kCall);
            return;
        }
        const SourceFile* owner = nullptr;
        std::string label = target;
        if (dot != std::string::npos) {
            auto file = names_.files.find(target.substr(0, dot));
            label = target.substr(dot + 1);
            if (file == names_.files.end())
                Fail(pos, "no file named '" + target.substr(0, dot) + "'");
            owner = file->second;
            bool found = false;
            for (const LabelDecl& l : owner->labels)
                found = found || l.name == label;
            if (!found)
                Fail(pos, "no label '" + label + "' in " + owner->path);
        } else {
            auto owners = names_.labelOwners.find(target);
            if (owners == names_.labelOwners.end())
                Fail(pos, "no label '" + target + "' in the project");
            // An unqualified name must belong to exactly one file.
            if (owners->second.size() > 1)
                Fail(pos, "'" + target + "' is defined in several files; write FILE." + target);
            owner = owners->second.front();
        }
        // FILE.label naming this same file still becomes a local call.
        if (owner == &file_) {
            Push(CallRecord(kCallLocal, label));
        } else {
            char number[16];
            // File number 7 gives the far name "scr0007::label".
            std::snprintf(number, sizeof number, "%04d", owner->number);
            Push(CallRecord(kCallFar, std::string("scr") + number + "::" + label));
        }
        Op(kCall);
    }

    // Statements.
    void GenBlock(const Block& block)
    {
        for (const Stmt& s : block)
            GenStmt(s);
    }

    void GenStmt(const Stmt& s)
    {
        switch (s.kind) {
        case StmtKind::Message: GenMessage(s); return;
        case StmtKind::Command: GenCommandStmt(s); return;
        case StmtKind::Assign: GenAssign(s); return;
        case StmtKind::If: GenIf(s); return;
        case StmtKind::While: GenWhile(s); return;
        case StmtKind::Break:
        case StmtKind::Continue:
            if (loops_.empty())
                Fail(s.pos, "'break' and 'continue' belong inside 'while'");
            // loops_ holds (top, end) pairs: break jumps to the end, continue back to the
            // condition.
            JumpTo(kJump, s.kind == StmtKind::Break ? loops_.back().second : loops_.back().first);
            return;
        case StmtKind::Goto:
            JumpToLabel(s.name, s.pos);
            // The target's layout is not known, so the page state becomes unknown.
            layout_.used = -1;
            return;
        case StmtKind::Call:
            GenCall(s.name, s.pos);
            // A call always leaves a value; as a statement the value is discarded.
            Op(kDrop);
            layout_.used = -1;
            return;
        case StmtKind::Return:
            if (!s.args.empty())
                GenExpr(*s.args[0]);
            Op(kReturn);
            return;
        case StmtKind::Jump:
            if (!names_.sceneFiles.count(s.name))
                Fail(s.pos, "no scene '" + s.name + "' in the project");
            Push(CallRecord(kCallScene, s.name));
            Op(kSceneJump);
            return;
        case StmtKind::Halt: Op(kHalt); return;
        case StmtKind::Choice: GenChoice(s); return;
        case StmtKind::Pass: return;
        case StmtKind::Debug: Op(kDebug); return;
        }
    }

    void GenCommandStmt(const Stmt& s)
    {
        const int index = FindCommand(s.name);
        GenCommand(index, s.args, s.pos);
        // Commands that give a value have it dropped, so the stack stays balanced.
        if (script::Command(index).returnsValue)
            Op(kDrop);
        const std::string& name = s.name;
        if (name == "NovelMode") {
            // Only a literal argument tells the mode at compile time; a computed one leaves the
            // mode as it was.
            if (s.args[0]->kind == ExprKind::Int)
                layout_.novel = s.args[0]->value != 0;
            layout_.used = -1;
        } else if (name == "NewPage") {
            layout_.used = 0;
        } else if (name == "Text" || name == "NewLine" || name == "Locate") {
            layout_.used = -1;
        }
    }

    void GenAssign(const Stmt& s)
    {
        const Expr& t = *s.target;
        const Expr& value = *s.args[0];
        const Family* family = nullptr;
        int index = -1;
        if (t.kind == ExprKind::Name) {
            const Storage st = StorageOf(t);
            family = st.family;
            index = st.index;
        } else if (t.kind == ExprKind::Index) {
            family = FindFamily(t.name);
            if (family == nullptr || family->count == 0)
                Fail(t.pos, "'" + t.name + "' cannot be indexed");
        } else {
            Fail(t.pos, "expected a variable, flag or string variable before '='");
        }
        if (family->set < 0)
            Fail(t.pos, "'" + t.name + "' is read only");
        // An index written in the name is pushed as a constant; str[x] and v[x] push the computed
        // expression; result pushes nothing.
        auto pushIndex = [&] {
            if (family->count == 0)
                return;
            if (index >= 0)
                Push(index);
            else
                GenExpr(*t.args[0]);
        };
        if (family->set == kSetString) {
            if (s.op != "=")
                Fail(s.pos, "text can only be assigned with '='");
            pushIndex();
            GenString(value, TextMode::Raw, false);
            Op(kSetString);
            return;
        }
        pushIndex();
        // Compound assignment reads the old value first. For v[x] += 1 the code is: push x, dup,
        // get, push 1, add, set. The dup keeps x on the stack for the set.
        if (s.op != "=") {
            if (family->count == 0) {
                Op(family->get);
            } else if (index >= 0) {
                Push(index);
                Op(family->get);
            } else {
                Op(kDup);
                Op(family->get);
            }
        }
        GenExpr(value);
        static const std::map<std::string, int> kCompound = {{"+=", kAdd}, {"-=", kSub}, {"*=", kMul}, {"/=", kDiv}, {"%=", kMod}};
        if (s.op != "=")
            Op(kCompound.at(s.op));
        Op(family->set);
    }

    void GenIf(const Stmt& s)
    {
        // Each condition jumps past its block when zero, and each taken block jumps to the common
        // end.
        const int end = NewMark();
        const LayoutState before = layout_;
        std::vector<LayoutState> after;
        for (size_t i = 0; i < s.blocks.size(); ++i) {
            // Every branch starts from the layout before the if.
            layout_ = before;
            if (i < s.conditions.size()) {
                const int next = NewMark();
                GenExpr(*s.conditions[i]);
                JumpTo(kJumpZero, next);
                GenBlock(s.blocks[i]);
                JumpTo(kJump, end);
                Bind(next);
            } else {
                GenBlock(s.blocks[i]);
            }
            after.push_back(layout_);
        }
        // Without an else, no branch may run, so the layout before the if is one possible outcome.
        if (s.blocks.size() == s.conditions.size())
            after.push_back(before);
        Bind(end);
        Join(after);
    }

    void Join(const std::vector<LayoutState>& states)
    {
        // The mode comes from the first state; the used count stays known only when every state
        // agrees.
        layout_ = states.front();
        for (const LayoutState& st : states) {
            if (!(st == layout_))
                layout_.used = -1;
        }
    }

    void GenWhile(const Stmt& s)
    {
        const int top = NewMark(), end = NewMark();
        // The body may run zero or more times, so the layout is unknown both at the top and after
        // the loop.
        layout_.used = -1;
        Bind(top);
        GenExpr(*s.conditions[0]);
        JumpTo(kJumpZero, end);
        loops_.push_back({top, end});
        GenBlock(s.blocks[0]);
        loops_.pop_back();
        JumpTo(kJump, top);
        Bind(end);
        layout_.used = -1;
    }

    void GenChoice(const Stmt& s)
    {
        // Select always gets four texts: a missing arm pushes 0, and an arm with a condition
        // pushes its text or 0 at run time.
        for (size_t i = 0; i < 4; ++i) {
            if (i >= s.arms.size()) {
                Push(0);
                continue;
            }
            const ChoiceArm& arm = s.arms[i];
            Expr text;
            text.kind = ExprKind::String;
            text.name = arm.text.text;
            text.pos = arm.text.pos;
            text.textPos = arm.text.textPos;
            if (!arm.condition) {
                GenString(text, TextMode::Message, true);
                continue;
            }
            const int off = NewMark(), done = NewMark();
            GenExpr(*arm.condition);
            JumpTo(kJumpZero, off);
            GenString(text, TextMode::Message, true);
            JumpTo(kJump, done);
            Bind(off);
            Push(0);
            Bind(done);
        }
        Command("Select");
        // The chosen index arrives on the stack when the player answers.
        const int end = NewMark();
        const LayoutState before = layout_;
        std::vector<LayoutState> after;
        for (size_t i = 0; i < s.arms.size(); ++i) {
            layout_ = before;
            const int next = NewMark();
            // Each arm compares a copy of the chosen index with i; on a match it drops the index
            // before running the body.
            Op(kDup);
            Push(static_cast<int64_t>(i));
            Op(kEqual);
            JumpTo(kJumpZero, next);
            Op(kDrop);
            GenBlock(s.arms[i].body);
            JumpTo(kJump, end);
            Bind(next);
            after.push_back(layout_);
        }
        // No arm matched: the index is dropped here, and the layout is left as it was before.
        Op(kDrop);
        after.push_back(before);
        Bind(end);
        Join(after);
    }

    // Messages: laid out into pages of the message window (or the novel page), each shown with a click
    // wait; Text commands of at most 255 bytes.
    void GenMessage(const Stmt& s)
    {
        std::vector<LayoutLine> lines = LayoutText(ParseAtoms(s.text.text, s.text.textPos, TextMode::Message));
        std::string speaker;
        bool hasSpeaker = false;
        if (s.speakerText) {
            speaker = s.speakerText->text;
            hasSpeaker = true;
        } else if (!s.name.empty()) {
            auto it = names_.characters.find(s.name);
            if (it == names_.characters.end())
                Fail(s.pos, "unknown character '" + s.name + "' (declare it with 'character')");
            speaker = it->second;
            hasSpeaker = true;
        }
        LayoutLine nameLine;
        if (hasSpeaker) {
            const SourcePos at = s.speakerText ? s.speakerText->textPos : s.pos;
            // The speaker name is wrapped in the fixed bracket bytes and must fit one line.
            const std::vector<TextAtom> atoms = ParseAtoms("\xE3\x80\x90" + speaker + "\xE3\x80\x91", at, TextMode::Message);
            if (TextWidth(atoms) > kLineWidth || TextBytes(atoms) > kLineBytes)
                Fail(s.pos, "the speaker name does not fit on one line");
            nameLine.out = TextOut(atoms);
            nameLine.bytes = TextBytes(atoms);
        }
        // The ADV window holds 4 lines and the novel page 16; a speaker's name line takes one of
        // them.
        const int capacity = (layout_.novel ? kNovelPageLines : kAdvPageLines) - (hasSpeaker ? 1 : 0);
        if (capacity <= 0)
            Fail(s.pos, "no room for text");
        // Pages of at most `capacity` text lines; a page mark in the text also starts a page.
        std::vector<std::vector<LayoutLine>> pages(1);
        for (const LayoutLine& line : lines) {
            // A new page starts at a page mark or when the page is full, never while the current
            // page is still empty.
            if (!pages.back().empty() && (line.pageBreakBefore || static_cast<int>(pages.back().size()) >= capacity))
                pages.emplace_back();
            pages.back().push_back(line);
        }
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<LayoutLine> page = pages[p];
            if (hasSpeaker)
                page.insert(page.begin(), nameLine);
            bool continueLine = false;
            if (layout_.novel) {
                const int needed = static_cast<int>(page.size());
                // In novel mode a page is started when the fill is unknown, or when these lines
                // would not fit after lines already shown. Text after earlier lines starts with a
                // line break.
                if (layout_.used < 0 || (layout_.used > 0 && layout_.used + needed > kNovelPageLines)) {
                    Command("NewPage");
                    layout_.used = 0;
                }
                continueLine = layout_.used > 0;
                layout_.used += needed;
            }
            EmitPage(page, continueLine, s.pos);
            Command("KeyWait");
            // The ADV window is cleared after every page; a novel page keeps filling, except
            // between pages of one message.
            if (!layout_.novel || p + 1 < pages.size()) {
                Command("NewPage");
                layout_.used = 0;
            }
        }
    }

    // One page as Text commands, split between lines so that none holds more than 255 bytes.
    void EmitPage(const std::vector<LayoutLine>& lines, bool startWithNewLine, SourcePos pos)
    {
        std::string chunk = startWithNewLine ? "\\n" : "";
        int shown = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            // The separator is the two characters \n, counted as 2 in the shown bytes as well.
            const std::string piece = lines[i].out + (i + 1 < lines.size() ? "\\n" : "");
            const int pieceBytes = lines[i].bytes + (i + 1 < lines.size() ? 2 : 0);
            // The chunk is sent when adding the piece would pass 255 either in stored size or in
            // shown bytes; a single line is never split.
            if (!chunk.empty() && (chunk.size() + piece.size() > static_cast<size_t>(kTextLimit) || shown + pieceBytes > kTextLimit)) {
                Push(AddString(chunk, pos));
                Command("Text");
                chunk.clear();
                shown = 0;
            }
            chunk += piece;
            shown += pieceBytes;
        }
        if (!chunk.empty()) {
            Push(AddString(chunk, pos));
            Command("Text");
        }
    }

    struct Fixup {
        int32_t at;
        int mark;
        std::string label;
        SourcePos pos;
    };

    const SourceFile& file_;
    const ProjectNames& names_;
    CompiledScript out_;
    std::vector<int32_t> marks_;
    std::vector<Fixup> jumps_;
    std::map<std::string, int32_t> entries_;
    std::map<std::string, int32_t> callIndex_;
    std::vector<std::pair<size_t, std::string>> localCalls_;
    std::vector<std::pair<int, int>> loops_;
    LayoutState layout_;
};

} // namespace

CompiledScript GenerateScript(const SourceFile& file, const ProjectNames& names)
{
    // A Generator keeps per-run state and Run moves its output away, so a new one is made for each
    // file.
    return Generator(file, names).Run();
}

} // namespace script
