// Tests of the assignment-file reader: the literal grammar, the refusals and their log lines, the
// resynchronisation after a broken line, the round trip of the configuration writer's escapes,
// bounds on nesting and size, and a replay of the saved fuzz corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/AssignmentOracle.h"
#include "stock/AssignmentReader.h"

namespace grim {
namespace {

using fuzzcheck::WriteExact;

// One run of the reader. The log gets one entry for each call of the log callback, so a test can
// count the refusals as well as match their text.
struct Read {
    std::vector<Assignment> assignments;
    std::vector<std::string> log;
};

// The callback writes into the local result by reference, so it may be used only while
// ReadAssignments runs. The default file name is what shows up in the log prefixes that the
// recovery test compares.
Read ReadText(std::string_view text, std::string_view file = "test.ini") {
    Read r;
    r.assignments = ReadAssignments(text, file, [&](const std::string& m) { r.log.push_back(m); });
    return r;
}

TEST(AssignmentReaderGrammar, LiteralsReadToTheirValues) {
    struct Case {
        const char* line;
        const char* value;  // the value as WriteExact writes it
    };
    // In a mixed table the expected text puts the list items first, each with a comma, and then
    // the keyed fields, each with a semicolon: {x = 1, 2, y = {3}} comes out as {2,x = 1;y =
    // {3,};}. A key given twice keeps its last value.
    const Case cases[] = {
        {"Cfg.A = 77", "77"},
        {"Cfg.A = -12.5", "-12.5"},
        {"Cfg.A = .5", "0.5"},
        {"Cfg.A = 1e-3", "0.001"},
        {"Cfg.A = 2E+2", "200"},
        {"Cfg.A = 0.1", "0.1"},
        {"Cfg.A = true", "true"},
        {"Cfg.A = false", "false"},
        {"Cfg.A = \"Red\"", "\"Red\""},
        {"Cfg.A = \"\"", "\"\""},
        {"Cfg.A = {}", "{}"},
        {"Cfg.A = {0,41,32,}", "{0,41,32,}"},
        {"Cfg.A = {1; 2}", "{1,2,}"},
        {"Cfg.A = {\"a\",true,{1,{2}},}", "{\"a\",true,{1,{2,},},}"},
        {"Cfg.A = {x = 1, 2, y = {3}}", "{2,x = 1;y = {3,};}"},
        {"Cfg.A = {x = 1, x = 2}", "{x = 2;}"},
        {"Cfg.A = {true}", "{true,}"},
        {"o._Private = 3", "3"},
        {"Cfg.A=5", "5"},
        {"  Cfg.A \t=\t 5 \r", "5"},
        {"Cfg.A = 5;", "5"},
        {"Cfg.A = 5 -- a note", "5"},
        {"Cfg.A = {\n 1, -- one\n 2\n}", "{1,2,}"},
    };
    for (const Case& c : cases) {
        const Read r = ReadText(c.line);
        // An ASSERT, because the checks below index element 0 and must not run on an empty result.
        ASSERT_EQ(r.assignments.size(), 1u) << c.line;
        EXPECT_TRUE(r.log.empty()) << c.line;
        EXPECT_EQ(WriteExact(r.assignments[0].value), c.value) << c.line;
    }
    const Read r = ReadText("Level.Name = 1");
    EXPECT_EQ(r.assignments[0].record, "Level");
    EXPECT_EQ(r.assignments[0].field, "Name");
}

TEST(AssignmentReaderGrammar, RefusedLinesAreLoggedWithFileLineAndReason) {
    struct Case {
        std::string line;
        const char* reason;
    };
    // Each reason is a part of the message, not the whole of it. The last case gives its length of
    // 10 explicitly, since a string built from the bare literal would stop at the zero byte and
    // lose the very character under test.
    const Case cases[] = {
        {"Cfg.A = nil", "unknown word 'nil'"},
        {"Cfg.A = inf", "unknown word 'inf'"},
        {"Cfg.A = os.execute(\"rm\")", "unknown word 'os'"},
        {"Cfg.A = 1e999", "number out of range"},
        {"Cfg.A = 12abc", "malformed number"},
        {"Cfg.A = 1.2.3", "malformed number"},
        {"Cfg.A = 0x10", "malformed number"},
        {"Cfg.A = 1e", "malformed number"},
        {"Cfg.A = -", "expected a value"},
        {"Cfg.A =", "expected a value"},
        {"Cfg.A = 'single'", "expected a value"},
        {"Cfg.A = \"open", "line end inside a string"},
        {"Cfg.A = \"bad \\q escape\"", "bad escape"},
        {"Cfg.A = \"\\256\"", "escape above"},
        {"Cfg.A = {1,2", "expected ',' or '}'"},
        {"Cfg.A = {1 2}", "expected ',' or '}'"},
        {"Cfg.A = {[1] = 2}", "expected a value"},
        {"Cfg.A = 5 6", "unexpected text after the value"},
        {"Cfg.A == 5", "expected a value"},
        {"Cfg.A 5", "expected '='"},
        {"Cfg A = 5", "expected '.'"},
        {"Cfg.A.B = 5", "expected '='"},
        {"Cfg. = 5", "expected a field name"},
        {"1Cfg.A = 5", "expected an assignment"},
        {"print(\"x\")", "expected '.'"},
        {std::string("Cfg.A = 5\0", 10), "unexpected text"},
    };
    for (const Case& c : cases) {
        const Read r = ReadText(c.line + "\nCfg.Next = 1\n", "config.ini");
        ASSERT_EQ(r.log.size(), 1u) << c.line;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.log[0].rfind("config.ini:1: ", 0), 0u) << r.log[0];
        EXPECT_NE(r.log[0].find(c.reason), std::string::npos) << c.line << " -> " << r.log[0];
        ASSERT_EQ(r.assignments.size(), 1u) << c.line;
        EXPECT_EQ(r.assignments[0].field, "Next") << c.line;
        EXPECT_EQ(r.assignments[0].line, 2) << c.line;
    }
}

TEST(AssignmentReaderGrammar, BlankAndCommentLinesAreSkippedSilently) {
    const Read r = ReadText("\xEF\xBB\xBF\n\n   \t\n-- note\n  -- indented note\r\nCfg.A = 1\r\n\r\nCfg.B = 2");
    EXPECT_TRUE(r.log.empty());
    ASSERT_EQ(r.assignments.size(), 2u);
    EXPECT_EQ(r.assignments[0].line, 6);
    EXPECT_EQ(r.assignments[1].line, 8);
}

TEST(AssignmentReaderStrings, EscapesOfTheWriterAndTheRestReadBack) {
    struct Case {
        const char* literal;
        std::string value;
    };
    // Numeric escapes are decimal and take at most three digits: \65 is A, \066 is B, and \0671 is
    // C followed by the character 1. The expected value for a\0001 is split into two literals
    // because C++ would otherwise read \01 as one octal escape.
    const Case cases[] = {
        {R"("say \"hi\"")", "say \"hi\""},
        {R"("C:\\games\\")", "C:\\games\\"},
        {"\"two\\\nlines\"", "two\nlines"},
        {"\"crlf\\\r\nfile\"", "crlf\nfile"},
        {R"("\000")", std::string(1, '\0')},
        {R"("a\0001")", std::string("a\0"
                                    "1",
                                    3)},
        {R"("\65\066\0671")", "ABC1"},
        {R"("\n\t\r\a\b\f\v\'")", "\n\t\r\a\b\f\v'"},
        {"\"raw\rcarriage\"", "raw\rcarriage"},
        {"\"\xE9t\xE9\"", "\xE9t\xE9"},
    };
    for (const Case& c : cases) {
        const Read r = ReadText(std::string("Cfg.S = ") + c.literal);
        ASSERT_EQ(r.assignments.size(), 1u) << c.literal;
        EXPECT_EQ(r.assignments[0].value.AsString(), c.value) << c.literal;
    }
}

TEST(AssignmentReaderStrings, EveryByteRoundTripsThroughQuoteString) {
    std::string all;
    // The counter is an int because an unsigned char would wrap before 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string text = "Cfg.All = " + QuoteString(all) + "\nCfg.After = 1\n";
    const Read r = ReadText(text);
    EXPECT_TRUE(r.log.empty());
    ASSERT_EQ(r.assignments.size(), 2u);
    EXPECT_EQ(r.assignments[0].value.AsString(), all);
    // The escaped line feed continues the string on the next physical line.
    EXPECT_EQ(r.assignments[1].line, 3);
}

TEST(AssignmentReaderRecovery, ABrokenLineNeverSwallowsTheLinesAfterIt) {
    // A string left open by a truncated file runs on through escaped line feeds; the failure
    // still resumes at the line after the one where it started.
    const Read r = ReadText(
        "Cfg.A = \"open\\\n"
        "Cfg.B = 2\n"
        "Cfg.C = {1, 2,\n"
        "Cfg.D = \"x\"\n"
        "Cfg.E = {{{\n");
    std::vector<std::string> fields;
    // Field and line are joined into one string, such as B@2, so that one comparison covers both
    // and a failure prints them together.
    for (const auto& a : r.assignments) fields.push_back(a.field + "@" + std::to_string(a.line));
    EXPECT_EQ(fields, (std::vector<std::string>{"B@2", "D@4"}));
    ASSERT_EQ(r.log.size(), 3u);
    EXPECT_EQ(r.log[0], "test.ini:1: line end inside a string (a backslash must go before it)");
    EXPECT_EQ(r.log[1], "test.ini:3: unknown word 'Cfg' where a value was expected");
    EXPECT_EQ(r.log[2], "test.ini:5: unfinished table");
}

TEST(AssignmentReaderRecovery, EmptyOrWithoutLogAndTruncatedInputsAreHandled) {
    EXPECT_TRUE(ReadText("").assignments.empty());
    EXPECT_TRUE(ReadText("").log.empty());
    // Both lines are refused here with no log callback given, so the reader has to do without one
    // on its failure path too.
    EXPECT_TRUE(ReadAssignments("garbage\nCfg.", "x", {}).empty());
    // Each text breaks off at a different point of the grammar and has no final line feed. Every
    // one must end in exactly one refusal, with no half-read assignment left over.
    for (std::string t : {"C", "Cfg", "Cfg.", "Cfg.A", "Cfg.A ", "Cfg.A =", "Cfg.A = \"", "Cfg.A = \"\\", "Cfg.A = {",
                          "Cfg.A = {x", "Cfg.A = {x =", "Cfg.A = 1e", "Cfg.A = -"}) {
        const Read r = ReadText(t);
        EXPECT_TRUE(r.assignments.empty()) << t;
        EXPECT_EQ(r.log.size(), 1u) << t;
    }
}

TEST(AssignmentReaderBounds, NestingIsCappedWithoutDeepRecursion) {
    // For example, nested(2) gives Cfg.N = {{1}}.
    auto nested = [](int depth) { return "Cfg.N = " + std::string(depth, '{') + "1" + std::string(depth, '}') + "\n"; };
    Read ok = ReadText(nested(kMaxTableDepth));
    ASSERT_EQ(ok.assignments.size(), 1u);
    const Value* v = &ok.assignments[0].value;
    // Counts the tables from the outermost inwards until the number 1 is reached. A table without
    // list items makes at(0) throw instead of reading past the end.
    int depth = 0;
    while (v->IsTable()) v = &v->AsTable()->list.at(0), ++depth;
    EXPECT_EQ(depth, kMaxTableDepth);

    Read deep = ReadText(nested(kMaxTableDepth + 1) + "Cfg.After = 1\n");
    ASSERT_EQ(deep.log.size(), 1u);
    // The number is spelled out here while the depths above follow kMaxTableDepth, so a change of
    // the constant has to be matched in this text.
    EXPECT_NE(deep.log[0].find("nested deeper than 64"), std::string::npos);
    ASSERT_EQ(deep.assignments.size(), 1u);
    EXPECT_EQ(deep.assignments[0].field, "After");

    // A megabyte of open braces fails at the cap, fast.
    Read huge = ReadText("Cfg.N = " + std::string(1 << 20, '{') + "\nCfg.After = 1\n");
    // One entry for a million braces: the rest of the line is dropped as a whole, not tried again
    // brace by brace.
    EXPECT_EQ(huge.log.size(), 1u);
    EXPECT_EQ(huge.assignments.size(), 1u);
}

TEST(AssignmentReaderBounds, MegabyteLinesRead) {
    const std::string big(1 << 20, 'x');
    // The list ends in a comma, which adds no element, so the count stays at 200000.
    std::string list = "{";
    for (int i = 0; i < 200000; ++i) list += "1,";
    list += "}";
    const Read r = ReadText("Cfg.Big = \"" + big + "\"\nCfg.List = " + list + "\n" + std::string(1 << 20, '#') +
                            "\nCfg.Last = 1\n");
    ASSERT_EQ(r.assignments.size(), 3u);
    EXPECT_EQ(r.assignments[0].value.AsString(), big);
    EXPECT_EQ(r.assignments[1].value.AsTable()->list.size(), 200000u);
    EXPECT_EQ(r.assignments[2].line, 4);
    EXPECT_EQ(r.log.size(), 1u);
}

TEST(AssignmentReaderCorpus, EverySavedFuzzInputReadsAndRoundTrips) {
    const std::filesystem::path dir =
        std::filesystem::path(GRIMVANE_SOURCE_DIR) / "tests/fuzz_corpus/assignment_reader";
    // Stops here because the directory iterator would throw on a missing directory.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps carriage returns and other control bytes as they were saved; text mode
        // may change them on some platforms.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(fuzzcheck::CheckRoundTrip(ss.str()), "") << entry.path();
        ++files;
    }
    // Without this an empty corpus directory would pass with nothing checked.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace grim
