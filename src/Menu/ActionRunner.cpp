// ActionRunner: tokens, the grammar of action texts and their execution.
#include "Menu/ActionRunner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "Main/Session.h"

namespace grim {

namespace {

enum class Tok { Ident, Number, String, Punct, End };

// `text` is a view into the action text, so tokens are usable only as long as that text lives. The
// parser copies what it keeps, and a finished Program no longer depends on either.
struct Token {
    Tok kind = Tok::End;
    // An identifier, a number's digits, a punctuation mark; a string's contents (escapes still in
    // place when `escaped`).
    std::string_view text;
    double number = 0;
    bool escaped = false;
};

// Plain ASCII classes: the grammar knows no other letters, and the C library's are slower.
constexpr bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A string token's contents, escapes undone.
std::string Unescape(const Token& t) {
    // Without a recognised escape the contents are taken as they stand, so a lone backslash as in
    // 'menu\main' survives.
    if (!t.escaped) return std::string(t.text);
    std::string out;
    out.reserve(t.text.size());
    for (std::size_t i = 0; i < t.text.size(); ++i) {
        if (t.text[i] == '\\' && i + 1 < t.text.size()) ++i;
        out += t.text[i];
    }
    return out;
}

// Splits an action text; false with the reason on a character or quote it cannot read.
bool Tokenize(std::string_view s, std::vector<Token>& out, std::string& why) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Blank and tab are the only separators. A line break falls through to the last branch and
        // refuses the text.
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (IsAlpha(c)) {
            std::size_t j = i;
            while (j < s.size() && (IsAlpha(s[j]) || IsDigit(s[j]))) ++j;
            out.push_back({Tok::Ident, s.substr(i, j - i), 0, false});
            i = j;
        } else if (IsDigit(c) || (c == '-' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            double v = 0;
            // from_chars reads the same way under every locale and reports where the number
            // stopped. A value out of range, such as 1e999, comes back as an error and is refused.
            // `12abc` becomes a number followed by an identifier, which the parser then rejects.
            auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
            if (ec != std::errc() || !std::isfinite(v)) {
                why = "a bad number";
                return false;
            }
            const std::size_t j = static_cast<std::size_t>(p - s.data());
            out.push_back({Tok::Number, s.substr(i, j - i), v, false});
            i = j;
        } else if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            bool closed = false, escaped = false;
            // Only the mark that opened the string closes it, so "it's" needs no escape.
            while (j < s.size()) {
                if (s[j] == c) {
                    closed = true;
                    break;
                }
                // Both characters are stepped over together, so that an escaped quote does not end
                // the string. A backslash before another character counts as plain text.
                if (s[j] == '\\' && j + 1 < s.size() && (s[j + 1] == '\\' || s[j + 1] == '\'' || s[j + 1] == '"')) {
                    escaped = true;
                    j += 2;
                    continue;
                }
                // A control character leaves the loop with `closed` still false and is reported as
                // an unclosed quote. The cast matters where char is signed: bytes above 0x7F would
                // be negative and break off non-ASCII text.
                if (static_cast<unsigned char>(s[j]) < 0x20) break;
                ++j;
            }
            if (!closed) {
                why = "an unclosed quote";
                return false;
            }
            // The contents without their quotes: for 'ab' at i = 0 the closing quote is at j = 3,
            // giving two characters from position 1.
            out.push_back({Tok::String, s.substr(i + 1, j - i - 1), 0, escaped});
            i = j + 1;
        } else if (c == '(' || c == ')' || c == ',' || c == ';' || c == ':' || c == '.' || c == '=') {
            out.push_back({Tok::Punct, s.substr(i, 1), 0, false});
            ++i;
        } else {
            why = "an unexpected character";
            return false;
        }
    }
    out.push_back({Tok::End, {}, 0, false});
    return true;
}

// No registered operation takes more arguments than this.
constexpr int kMaxArgs = 4;

// These words can be neither an object name nor a screen name. `Game` is missing here on purpose
// of the grammar: Statement recognises it by its position.
bool IsKeyword(std::string_view w) {
    return w == "if" || w == "then" || w == "end" || w == "true" || w == "false" || w == "nil";
}

}  // namespace

namespace action {

// A literal uses `literal`; a call uses `op` and `args`. `op` points into the table of operations
// given to ActionRunner, which must outlive the expression.
struct Expr {
    enum Kind { Literal, Call } kind = Literal;
    ActionValue literal;
    const ActionOp* op = nullptr;
    std::vector<Expr> args;
};

// A call uses `call`, an assignment `field` and `literal`, an `if` `field` and `body`. Because the
// parser refuses an `if` within an `if`, a body holds only calls and assignments.
struct Stmt {
    enum Kind { Call, Assign, If } kind = Call;
    Expr call;
    const FieldTable<CGame>::Field* field = nullptr;  // Assign's target, or If's condition (none: `Game`)
    Value literal;
    std::vector<Stmt> body;
};

}  // namespace action

using action::Expr;
using action::Stmt;

struct ActionRunner::Program {
    std::vector<Stmt> stmts;
};

namespace {

// A recursive descent over the tokens, with `i_` as the only state that moves. Every name is
// resolved here, not at run time, so a text with an unknown operation, field or screen fails
// before any of it has run. After a failure the output is incomplete and is thrown away by Parse.
class Parser {
public:
    Parser(const std::vector<Token>& t, std::span<const ActionOp> ops, const ActionRunner::ScreenLookup& screens)
        : t_(t), ops_(ops), screens_(screens) {}

    // Serves both the whole text and the body of an `if`; `inIf` decides whether End or `end`
    // finishes the list. Empty statements are skipped, so "" and ";;" succeed with no statement.
    bool Statements(std::vector<Stmt>& out, bool inIf, std::string& why) {
        for (;;) {
            while (IsPunct(";")) ++i_;
            if (Peek().kind == Tok::End) {
                if (inIf) return Fail(why, "an 'if' without 'end'");
                return true;
            }
            if (inIf && IsIdent("end")) {
                ++i_;
                return true;
            }
            Stmt st;
            if (!Statement(st, inIf, why)) return false;
            out.push_back(std::move(st));
            if (IsPunct(";")) continue;
            // Back to the top of the loop, which deals with End and `end`; the last statement
            // therefore needs no ';'.
            if (Peek().kind == Tok::End || (inIf && IsIdent("end"))) continue;
            return Fail(why, "statements not joined by ';'");
        }
    }

private:
    // Looking past the end yields the closing End token instead of reading outside the vector,
    // which lets callers test up to three tokens ahead without a bounds check.
    const Token& Peek(std::size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)]; }
    bool IsPunct(std::string_view p, std::size_t ahead = 0) const {
        return Peek(ahead).kind == Tok::Punct && Peek(ahead).text == p;
    }
    bool IsIdent(std::string_view w) const { return Peek().kind == Tok::Ident && Peek().text == w; }
    static bool Fail(std::string& why, std::string_view what) {
        why = what;
        return false;
    }

    bool Statement(Stmt& st, bool inIf, std::string& why) {
        if (IsIdent("if")) {
            if (inIf) return Fail(why, "an 'if' inside an 'if'");
            ++i_;
            st.kind = Stmt::If;
            if (!IsIdent("Game")) return Fail(why, "a condition other than Game or one of its fields");
            ++i_;
            // A bare `Game` leaves `field` null, which ExecuteAll takes as a condition that holds.
            if (IsPunct(".")) {
                ++i_;
                if (Peek().kind != Tok::Ident) return Fail(why, "a bad condition");
                st.field = CGame::Fields().Find(Peek().text);
                if (!st.field) return Fail(why, "an unknown field of Game");
                ++i_;
            }
            if (!IsIdent("then")) return Fail(why, "an 'if' without 'then'");
            ++i_;
            return Statements(st.body, true, why);
        }
        // Four tokens decide on an assignment. Without the '=' the text is tried as a call, so
        // `Game.X(1)` is looked up among the operations.
        if (IsIdent("Game") && IsPunct(".", 1) && Peek(2).kind == Tok::Ident && IsPunct("=", 3)) {
            st.kind = Stmt::Assign;
            st.field = CGame::Fields().Find(Peek(2).text);
            if (!st.field) return Fail(why, "an unknown field of Game");
            i_ += 4;
            return Literal(st.literal, why);
        }
        st.kind = Stmt::Call;
        return Call(st.call, false, why);
    }

    bool Literal(Value& v, std::string& why) {
        const Token& t = Peek();
        if (t.kind == Tok::Number) {
            v = t.number;
        } else if (t.kind == Tok::String) {
            v = Unescape(t);
        } else if (t.kind == Tok::Ident && t.text == "true") {
            v = true;
        } else if (t.kind == Tok::Ident && t.text == "false") {
            v = false;
        } else if (t.kind == Tok::Ident && t.text == "nil") {
            v = Value();
        } else {
            return Fail(why, "a value that is no literal");
        }
        ++i_;
        return true;
    }

    // Expects `i_` on the object name and leaves it behind the closing parenthesis. `nested` says
    // that this call is itself an argument.
    bool Call(Expr& e, bool nested, std::string& why) {
        if (Peek().kind != Tok::Ident || IsKeyword(Peek().text)) return Fail(why, "bad syntax");
        if (!(IsPunct(":", 1) || IsPunct(".", 1)) || Peek(2).kind != Tok::Ident || !IsPunct("(", 3))
            return Fail(why, "bad syntax");
        const std::string_view obj = Peek().text, sep = Peek(1).text, method = Peek(2).text;
        e.kind = Expr::Call;
        for (const ActionOp& op : ops_) {
            const std::string_view n = op.name;
            // Compares piecewise without building a string: "GrimMenu:ActivateScreen" has 8 + 1 +
            // 14 characters. The separator counts too, so `GrimMenu.ActivateScreen` does not match
            // it.
            if (n.size() == obj.size() + 1 + method.size() && n.starts_with(obj) && n[obj.size()] == sep[0] &&
                n.ends_with(method)) {
                e.op = &op;
                break;
            }
        }
        if (!e.op)
            return Fail(why, "an unknown operation " + std::string(obj) + std::string(sep) + std::string(method));
        const std::string_view name = e.op->name;
        i_ += 4;
        if (!IsPunct(")")) {
            // A comma demands another argument, so `(1,)` is refused when Argument meets the
            // parenthesis.
            for (;;) {
                Expr a;
                if (!Argument(a, nested, why)) return false;
                e.args.push_back(std::move(a));
                if (IsPunct(",")) {
                    ++i_;
                    continue;
                }
                break;
            }
        }
        if (!IsPunct(")")) return Fail(why, "an unclosed argument list");
        ++i_;
        const int n = static_cast<int>(e.args.size());
        // The test against kMaxArgs holds even if an operation declares more; Evaluate writes the
        // arguments into an array of that size without checking.
        if (n < e.op->minArgs || n > e.op->maxArgs || n > kMaxArgs)
            return Fail(why, "a wrong argument count for " + std::string(name));
        return true;
    }

    bool Argument(Expr& a, bool nested, std::string& why) {
        const Token& t = Peek();
        if (t.kind == Tok::Ident && !IsKeyword(t.text)) {
            if (IsPunct(":", 1) || IsPunct(".", 1)) {
                // One level of nesting is allowed: `A:B(C:D(1))` passes, `A:B(C:D(E:F()))` does
                // not. This also bounds the recursion here and in Evaluate.
                if (nested) return Fail(why, "a call nested too deep");
                return Call(a, true, why);
            }
            a.kind = Expr::Literal;
            // A bare word must name a registered screen. An empty lookup function is treated as
            // knowing no screens, since calling it would throw.
            a.literal.screen = screens_ ? screens_(t.text) : nullptr;
            if (!a.literal.screen) return Fail(why, "an unknown name " + std::string(t.text));
            a.literal.value = std::string(t.text);
            ++i_;
            return true;
        }
        a.kind = Expr::Literal;
        return Literal(a.literal.value, why);
    }

    const std::vector<Token>& t_;
    std::span<const ActionOp> ops_;
    const ActionRunner::ScreenLookup& screens_;
    std::size_t i_ = 0;
};

}  // namespace

ActionRunner::ActionRunner(Session& s, std::span<const ActionOp> ops, ScreenLookup screens)
    : S(s), ops_(ops), screens_(std::move(screens)) {}
ActionRunner::~ActionRunner() = default;

std::unique_ptr<ActionRunner::Program> ActionRunner::Parse(std::string_view text, std::string& why) const {
    // Checked first, so an overlong text costs no tokenizing.
    if (text.size() > kMaxActionLength) {
        why = "a text longer than " + std::to_string(kMaxActionLength) + " characters";
        return nullptr;
    }
    std::vector<Token> tokens;
    tokens.reserve(text.size() / 3 + 2);
    if (!Tokenize(text, tokens, why)) return nullptr;
    auto p = std::make_unique<Program>();
    Parser parser(tokens, ops_, screens_);
    // At the top level `end` closes nothing; a stray one is refused as a keyword where a call
    // should start.
    if (!parser.Statements(p->stmts, false, why)) return nullptr;
    return p;
}

bool ActionRunner::Check(std::string_view text, std::string& why) const {
    return Parse(text, why) != nullptr;
}

bool ActionRunner::Run(std::string_view text) {
    std::string why;
    auto p = Parse(text, why);
    if (!p) {
        S.E.sys->Log("GrimMenu: action refused (" + why + "), nothing run");
        return false;
    }
    Execute(*p);
    return true;
}

namespace {

// Arguments are evaluated left to right into a local array, and the operation gets a view of it
// that is valid only during its run. `op` is set for every call that the parser let through.
ActionValue Evaluate(Session& s, const Expr& e) {
    if (e.kind == Expr::Literal) return e.literal;
    std::array<ActionValue, kMaxArgs> args;
    std::size_t n = 0;
    for (const Expr& a : e.args) args[n++] = Evaluate(s, a);
    return e.op->run(s, ActionArgs(args.data(), n));
}

void ExecuteAll(Session& s, const std::vector<Stmt>& stmts) {
    for (const Stmt& st : stmts) {
        switch (st.kind) {
            case Stmt::Call:
                Evaluate(s, st.call);
                break;
            case Stmt::Assign:
                // The kind of a value is tested only here, at run time. A refused assignment is
                // logged and the statements after it still run.
                if (!st.field->set(s.Game, st.literal))
                    s.E.sys->Log("GrimMenu: Game." + st.field->name + " refused a value of kind " +
                                 st.literal.TypeName());
                break;
            case Stmt::If:
                // The field is read when the statement is reached, so an assignment earlier in the
                // same text can decide the condition.
                if (!st.field || st.field->get(s.Game).Truthy()) ExecuteAll(s, st.body);
                break;
        }
    }
}

}  // namespace

void ActionRunner::Execute(const Program& p) {
    ExecuteAll(S, p.stmts);
}

}  // namespace grim
