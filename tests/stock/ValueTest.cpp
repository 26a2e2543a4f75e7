// Values as config.ini writes them, and the field tables that read and set records by name.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "stock/Fields.h"
#include "stock/Value.h"

namespace grim {
namespace {

TEST(Value, WrittenAsTheConfigurationWritesThem) {
    // Numbers keep 14 significant digits, as 1/3 shows, and every list element is followed by a
    // comma, the last included. The string case passes its length, 9, because the zero byte inside
    // would otherwise end it early; that byte is written as \000, and a newline as a backslash
    // before a real line break.
    const std::pair<Value, std::string> cases[] = {
        {Value(77), "77"},
        {Value(0.4), "0.4"},
        {Value(0.1), "0.1"},
        {Value(1e20), "1e+20"},
        {Value(-2.5), "-2.5"},
        {Value(1.0 / 3), "0.33333333333333"},
        {Value(true), "true"},
        {Value(false), "false"},
        {Value("Red"), "\"Red\""},
        {Value(std::string("a\"b\\c\nd\0e", 9)), "\"a\\\"b\\\\c\\\nd\\000e\""},
        {Value::List({0, 41, 32}), "{0,41,32,}"},
        {Value::NewTable(), "{}"},
        {Value(), "nil"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(FormatValue(v), text);
}

TEST(Value, ListsStopAtTheFirstMissingElementAndSkipTables) {
    Value v = Value::NewTable();
    v.AsTable()->Set(1, 1);
    v.AsTable()->Set(2, Value::List({5}));
    v.AsTable()->Set(3, "x");
    v.AsTable()->Set(5, 9);  // after a hole
    // The nested table at 2 is passed over and the walk goes on to 3, but the missing 4 ends it,
    // so the 9 is not written.
    EXPECT_EQ(FormatValue(v), "{1,\"x\",}");
}

TEST(Value, NumbersIgnoreTheProcessLocale) {
    // A null locale only queries. The name is copied because a later setlocale call may overwrite
    // the returned string.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // Both locales write a decimal comma. Where neither is installed, the test checks nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(FormatNumber(0.5), "0.5");
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Value, DeepCopyMakesNewTables) {
    Value a = Value::List({Value::List({1})});
    Value b = a.DeepCopy();
    // At and Set count from 1, so this changes the inner list of b. Had the copy shared that list,
    // a would read 2 below.
    b.AsTable()->At(1).AsTable()->Set(1, 2);
    EXPECT_EQ(FormatValue(*a.AsTable()->At(1).AsTable()->list.data()), "1");
    EXPECT_FALSE(a == b);
}

TEST(WholeNumber, RoundsDownAndRefusesWhatTheTypeCannotHold) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct IntCase {
        double n;
        std::optional<int> whole;
    };
    // Rounding comes before the range check: 2147483647.5 becomes 2147483647 and fits, while
    // -2147483648.5 becomes -2147483649 and does not.
    const IntCase ints[] = {
        {0, 0},
        {-0.0, 0},
        {1.9, 1},
        {-1.5, -2},
        {2147483647, 2147483647},
        {2147483647.5, 2147483647},
        {2147483648.0, std::nullopt},
        {-2147483648.0, -2147483647 - 1},
        {-2147483648.5, std::nullopt},
        {1e308, std::nullopt},
        {-1e308, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {nan, std::nullopt},
    };
    for (const IntCase& c : ints) EXPECT_EQ(WholeNumber<int>(c.n), c.whole) << c.n;

    // Rounded down this is -1, which no unsigned type holds; truncation would have given 0.
    EXPECT_EQ(WholeNumber<unsigned>(-0.5), std::nullopt);
    EXPECT_EQ(WholeNumber<unsigned>(4294967295.0), 4294967295u);
    EXPECT_EQ(WholeNumber<unsigned>(4294967296.0), std::nullopt);
    // The largest double below 2^64 fits; 2^64 itself, which the greatest value rounds to, does not.
    EXPECT_EQ(WholeNumber<std::uint64_t>(18446744073709549568.0), 18446744073709549568u);
    EXPECT_EQ(WholeNumber<std::uint64_t>(18446744073709551616.0), std::nullopt);
    // The lowest value, -2^63, is exact as a double and fits, but 2^63 is one more than the
    // greatest.
    EXPECT_EQ(WholeNumber<std::int64_t>(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(WholeNumber<std::int64_t>(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(WholeNumber<std::size_t>(nan), std::nullopt);
}

struct Rec {
    int n = 1;
    std::optional<bool> flag;
    std::array<bool, 3> bits{};
};

TEST(FieldTable, ReadsAndSetsByNameAndRefusesWrongKinds) {
    FieldTable<Rec> t;
    t.Add("n", &Rec::n).Add("flag", &Rec::flag).Add("bits", &Rec::bits);
    Rec r;
    EXPECT_EQ(FormatValue(*t.Get(r, "n")), "1");
    // A declared optional without a value reads as nil, whereas a name not in the table gives no
    // Value at all, as the last check shows.
    EXPECT_TRUE(t.Get(r, "flag")->IsNil());
    EXPECT_TRUE(t.Set(r, "flag", true));
    EXPECT_EQ(r.flag, true);
    EXPECT_FALSE(t.Set(r, "n", "ten"));
    for (double bad : {1e300, -1e300, 2147483648.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(t.Set(r, "n", bad)) << bad;
    // A refused set leaves the field as it was, here at its initial 1.
    EXPECT_EQ(r.n, 1);
    EXPECT_TRUE(t.Set(r, "n", -2.5));
    // Fractions round down as in WholeNumber, so -2.5 is stored as -3, not -2.
    EXPECT_EQ(r.n, -3);
    EXPECT_TRUE(t.Set(r, "n", 1));
    EXPECT_TRUE(t.Set(r, "bits", Value::List({true, false, true})));
    EXPECT_EQ(FormatValue(*t.Get(r, "bits")), "{true,false,true,}");
    EXPECT_FALSE(t.Set(r, "bits", Value::List({1})));
    EXPECT_FALSE(t.Set(r, "missing", 1));
    EXPECT_FALSE(t.Get(r, "missing").has_value());
}

}  // namespace
}  // namespace grim
