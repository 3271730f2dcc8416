// Story compiler: the parsed form of a source file.
#pragma once

#include "script/ScriptLexer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace script {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
    Int,       // value
    Name,      // name: a storage name, alias or constant
    Index,     // name (family) [ args[0] ]
    String,    // text (raw, escapes kept)
    Unary,     // op ("-" or "not") args[0]
    Binary,    // op args[0] args[1]
    Command,   // name(args...)
    CallLabel, // name (label or file.label)
};

struct Expr {
    ExprKind kind;
    SourcePos pos;
    int64_t value = 0;
    std::string name;
    std::string op;
    SourcePos textPos;
    std::vector<ExprPtr> args;
};

struct Stmt;
using Block = std::vector<Stmt>;

enum class StmtKind {
    Message, Command, Assign, If, While, Break, Continue, Goto, Call, Return, Jump, Halt, Choice, Pass, Debug,
};

struct ChoiceArm {
    Token text;
    ExprPtr condition;  // null: always offered
    Block body;
};

struct Stmt {
    StmtKind kind;
    SourcePos pos;
    std::string name;                // command, goto/call/jump target, speaker id
    std::optional<Token> speakerText; // a speaker written as a quoted name
    Token text;                       // message text
    std::string op;                   // assignment operator
    ExprPtr target;                   // assignment target
    std::vector<ExprPtr> args;        // command arguments, the assigned value, the return value
    std::vector<ExprPtr> conditions;  // if / elif conditions, while condition
    std::vector<Block> blocks;        // if / elif / else blocks, while body
    std::vector<ChoiceArm> arms;
};

struct SceneDate {
    int month = 0, day = 0, hour = 0, minute = 0;
};

struct LabelDecl {
    std::string name;
    SourcePos pos;
    bool isScene = false;
    std::optional<SceneDate> date;
    std::optional<SceneDate> limit;
    Block body;
};

struct NamedValue {
    std::string name;
    SourcePos pos;
    std::string text;  // character display name, alias storage
    int64_t value = 0; // constant
};

struct SourceFile {
    std::string path;     // as given, for messages
    std::string stem;     // file name without folder and extension
    int32_t number = -1;
    SourcePos numberPos;
    std::vector<NamedValue> characters, aliases, constants;
    std::vector<LabelDecl> labels;
};

SourceFile ParseSource(const std::string& path, const std::string& text);

} // namespace script
