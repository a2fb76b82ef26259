// The INI reader over files on a real volume: what the handler receives for
// each kind of line, and the result it returns.
#include <string>
#include <vector>

#include "config/ini.h"
#include "storage/fat_support.h"

namespace {

// Keeps its own copies of the three texts, so comparing them after the parse does not depend on
// the reader's buffers.
struct Call {
    std::string section, name, value;
    bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Call& c) {
    return o << "[" << c.section << "] '" << c.name << "' = '" << c.value << "'";
}

struct Recorder {
    std::vector<Call> calls;
    // Records the pair before choosing the answer, so rejected and stopping pairs show up in the
    // calls too. An answer of 1 accepts the line, 0 marks it as failed but lets the reading go on,
    // and -1 ends the parse there.
    static int handler(void* user, const char* section, const char* name, const char* value) {
        auto* r = static_cast<Recorder*>(user);
        r->calls.push_back({section, name, value});
        if (std::string(name) == "stop") return -1;
        if (std::string(name) == "reject") return 0;
        return 1;
    }
};

class Ini : public qvtest::FatBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        // Sectors of 4096 bytes with one sector to a cluster. The test of a line ending with its
        // sector builds its text to this size.
        ASSERT_TRUE(vol_.mkfs("-S 4096 -s 1 -F 12"));
    }
    // Each text replaces the same file and is read after a new boot, so rows do not see one
    // another's contents.
    int parse(const std::string& text, Recorder& r) {
        EXPECT_TRUE(vol_.put("test.ini", text));
        EXPECT_EQ(boot(), 1);
        return CONFIG_IniParse("test.ini", Recorder::handler, &r);
    }
    // A file's text, the calls it gives and the result.
    struct Row {
        const char* name;
        std::string text;
        std::vector<Call> calls;
        int result;
    };
    void expect(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            // A new recorder for each row, as the calls would otherwise pile up.
            Recorder rec;
            EXPECT_EQ(parse(r.text, rec), r.result);
            EXPECT_EQ(rec.calls, r.calls);
        }
    }
};

TEST_F(Ini, LinesGiveTheseCallsAndResults) {
    expect({
        {"comment after whitespace", "name = value ; note\n", {{"", "name", "value"}}, 0},
        {"semicolon inside a value", "name=value;note\n", {{"", "name", "value;note"}}, 0},
        {"semicolon opening a value", "name= ;x\n", {{"", "name", ";x"}}, 0},
        {"hash inside a value", "name=a#b\n", {{"", "name", "a#b"}}, 0},
        {"section with comment", "[radio] ; comment\nk=v\n", {{"radio", "k", "v"}}, 0},
        {"section keeps its spaces", "[ mixer ]\nk=v\n", {{" mixer ", "k", "v"}}, 0},
        {"unclosed section", "[mixer\nk=v\n", {{"", "k", "v"}}, 1},
        {"colon separator", "key: 5\n", {{"", "key", "5"}}, 0},
        {"first equals wins over colon", "a:b=c\n", {{"", "a:b", "c"}}, 0},
        {"text without separator", "k=1\njust text\nj=2\n", {{"", "k", "1"}, {"", "j", "2"}}, 2},
        {"comments and blank lines", "; c\n# c\n\n   \n\tk=v\r\n", {{"", "k", "v"}}, 0},
        {"empty name and value", "=\n", {{"", "", ""}}, 0},
        {"byte-order mark on line 1", "\xEF\xBB\xBF[radio]\nk=v\n", {{"radio", "k", "v"}}, 0},
        {"byte-order mark on line 2", "k=v\n\xEF\xBB\xBF[radio]\n", {{"", "k", "v"}}, 2},
        {"rejected pair", "a=1\nreject=2\nb=3\nreject=4\n", {{"", "a", "1"}, {"", "reject", "2"}, {"", "b", "3"}, {"", "reject", "4"}}, 2},
        {"no newline at the end", "[s]\nk=v", {{"s", "k", "v"}}, 0},
        {"long section name is cut", "[" + std::string(60, 's') + "]\nk=v\n", {{std::string(49, 's'), "k", "v"}}, 0},
    });
}

TEST_F(Ini, AStopOnLineSevenReturnsSeven) {
    Recorder rec;
    EXPECT_EQ(parse("a=1\nb=2\n\n;x\n[s]\nc=3\nstop=1\nnever=1\n", rec), 7);
    EXPECT_EQ(rec.calls.size(), 4u);
    EXPECT_EQ(rec.calls.back().name, "stop");
}

// 199 bytes, the newline included, make a line; what a longer line holds past
// them is skipped, never read as a line of its own.
TEST_F(Ini, OverLongLinesLoseTheirRest) {
    // One semicolon and 198 characters fill the 199 bytes of a line without a newline, so whatever
    // is appended falls into the skipped tail.
    const std::string comment = ";" + std::string(198, 'c');
    // Of the 199 bytes, "k=" takes two, which leaves room for 197 of these 300 characters. With a
    // newline inside the limit only 196 fit: 2 + 196 + 1 = 199.
    const std::string value(300, 'v');
    expect({
        {"a pair hidden in a comment's tail", comment + "name=Injected\nk=1\n", {{"", "k", "1"}}, 0},
        {"a section hidden in a comment's tail", comment + "[evil]\nk=1\n", {{"", "k", "1"}}, 0},
        {"a long value is cut", "k=" + value + "\nj=1\n", {{"", "k", value.substr(0, 197)}, {"", "j", "1"}}, 0},
        {"a tail over several buffers", comment + std::string(1000, 'x') + "=1\nk=1\n", {{"", "k", "1"}}, 0},
        {"198 characters and the newline are one line", "k=" + std::string(196, 'v') + "\nj=1\n",
         {{"", "k", std::string(196, 'v')}, {"", "j", "1"}}, 0},
        {"a long line counts once", comment + "x\nnot a pair\n", {}, 2},
        {"the last line without a newline", "k=1\n" + comment + "name=Injected", {{"", "k", "1"}}, 0},
        {"a zero byte where the buffer ends", ";" + std::string(197, 'c') + std::string(1, '\0') + "name=Injected\n",
         {}, 0},
    });
}

TEST_F(Ini, ALineEndingWithItsSectorKeepsTheNextLineApart) {
    std::string filler;
    // Forty lines of 2 + 97 + 1 = 100 bytes make 4000. The pair below adds 2 + 93 + 1 = 96, so its
    // newline is the last byte of the 4096-byte sector.
    for (int i = 0; i < 40; ++i) filler += "; " + std::string(97, 'c') + "\n";
    const std::string last = "j=" + std::string(93, 'v') + "\n";
    ASSERT_EQ(filler.size() + last.size(), qvtest::kSector);
    expect({
        {"a pair", filler + last + "k=2\n", {{"", "j", std::string(93, 'v')}, {"", "k", "2"}}, 0},
        {"a comment", filler + ";" + std::string(95, 'c') + "\nk=2\n", {{"", "k", "2"}}, 0},
    });
}

TEST_F(Ini, ErasedBytesAfterTheTextParseLikeTheTextAlone) {
    Recorder rec;
    // The zero bytes run past the first sector and still give neither a call nor a failed line.
    EXPECT_EQ(parse("[s]\nk=v\n" + std::string(6000, '\0'), rec), 0);
    EXPECT_EQ(rec.calls, (std::vector<Call>{{"s", "k", "v"}}));
}

TEST_F(Ini, AMissingFileIsMinusOne) {
    ASSERT_EQ(boot(), 1);
    Recorder rec;
    // Failed lines count from 1, so -1 cannot be mistaken for one.
    EXPECT_EQ(ini_parse("nosuch.ini", Recorder::handler, &rec), -1);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(IniHelpers, FindCharOrCommentStopsAtTheFirstOfThree) {
    // The expected index is where the search stops: at the wanted character, at a semicolon that
    // follows whitespace, or at the end of the string. In "a;=" the semicolon follows a letter, so
    // the search goes on to the equals sign at 2.
    struct Row {
        const char* s;
        char c;
        size_t at;
    } rows[] = {{"a=b", '=', 1}, {"ab", '=', 2}, {"a ;=", '=', 2}, {"a;=", '=', 2}, {";=", '=', 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(static_cast<size_t>(find_char_or_comment(r.s, r.c) - r.s), r.at);
    }
    // An array and not a literal, because the trailing whitespace is cut in place.
    char s[] = "x \t\r\n";
    EXPECT_STREQ(rstrip(s), "x");
}

}  // namespace
