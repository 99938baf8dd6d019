/*
 * Checks a string list in its different roles: splitting and joining text, editing by index,
 * looking up names and values, keeping a sorted order, and reading and writing files. Each test
 * builds its own lists, so no test needs another to run first, but within a test the steps build
 * on each other and the expected indexes follow from the edits before them. Whole contents are
 * compared as plain vectors through Lines.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/stringlist.h"
#include "platform/sysutils.h"
#include "temp_dir.h"

using namespace kardeno;

namespace {
std::vector<std::string> Lines(const TStringList& list) {
    return {list.begin(), list.end()};
}
} // namespace

TEST(StringList, TextSplitsAtEveryLineBreakKind) {
    // CR LF counts as one break, but LF CR as two, so "a\n\rb" has an empty line in the middle. A
    // break ends a line rather than opening a new one: "a\r\n" is one line, and "a\r\n\r\n" is "a"
    // plus one empty line.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        // With a line already present, the case for "" also proves that SetText replaces the
        // contents instead of appending.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
}

TEST(StringList, TextEndsEveryLineWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    // The last line gets a break even though the input had none after "c".
    list.SetText("a\nb\rc");
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
}

TEST(StringList, EditingAndIndexErrors) {
    TStringList list;
    EXPECT_EQ(list.Add("one"), 0);
    EXPECT_EQ(list.Add("three"), 1);
    list.Insert(1, "two");
    // An index equal to Count is allowed for Insert and appends; here Count is 3.
    list.Insert(3, "four");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"one", "two", "three", "four"}));
    list.Put(0, "ONE");
    list.Delete(3);
    EXPECT_EQ(list.Strings(0), "ONE");
    EXPECT_EQ(list.Count(), 3);

    // Valid indexes are now 0 to 2. The rejected calls must leave the list unchanged, which the
    // last Count checks.
    EXPECT_THROW(list[3], EListError);
    EXPECT_THROW(list[-1], EListError);
    EXPECT_THROW(list.Insert(5, "x"), EListError);
    EXPECT_THROW(list.Delete(3), EListError);
    EXPECT_THROW(list.Put(-1, "x"), EListError);
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, IndexOfIgnoresAsciiCaseAndFindsTheFirst) {
    TStringList list;
    list.SetText("Alpha\nbeta\nBETA\nÄrger");
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    EXPECT_EQ(list.IndexOf("Beta"), 1);
    EXPECT_EQ(list.IndexOf("Ärger"), 3);
    EXPECT_EQ(list.IndexOf("äRGER"), -1); // only ASCII letters fold
    EXPECT_EQ(list.IndexOf("alph"), -1);
}

TEST(StringList, NamesAndValues) {
    TStringList list;
    list.SetText("Interface=LPT1\nnovalue\nSlow IO=1\nEmpty=\nInterface=USB");
    EXPECT_EQ(list.Names(0), "Interface");
    EXPECT_EQ(list.Names(1), "");
    EXPECT_EQ(list.ValueFromIndex(2), "1");
    EXPECT_EQ(list.Values("INTERFACE"), "LPT1");
    // Values gives "" both for an empty value and for a missing name; IndexOfName can tell them
    // apart.
    EXPECT_EQ(list.Values("Empty"), "");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.IndexOfName("slow io"), 2);
    EXPECT_EQ(list.IndexOfName("novalue"), -1);

    // The first match is rewritten as a whole line, so the name takes the caller's spelling.
    list.SetValue("interface", "COM");
    EXPECT_EQ(list[0], "interface=COM");
    list.SetValue("New", "a=b");
    EXPECT_EQ(list[5], "New=a=b");
    EXPECT_EQ(list.Values("new"), "a=b");
    // Setting an empty value deletes the line, which takes the count from 6 to 5.
    list.SetValue("Slow IO", "");
    EXPECT_EQ(list.IndexOfName("Slow IO"), -1);
    EXPECT_EQ(list.Count(), 5);
}

TEST(StringList, SortedListKeepsOrderAndDuplicateRule) {
    TStringList list;
    list.SetText("b\nC\na");
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(list.Add("B"), 1); // dupIgnore: the existing one
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Add("Ab"), 1);
    int index;
    EXPECT_TRUE(list.Find("c", index));
    EXPECT_EQ(index, 3);
    // On a miss, Find still sets the index, to the place where the text would go: among a, Ab, b,
    // C, "bb" belongs before "C", at 3.
    EXPECT_FALSE(list.Find("bb", index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.IndexOf("AB"), 1);

    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("a"), EListError);
    list.SetDuplicates(dupAccept);
    list.Add("A");
    EXPECT_EQ(list.Count(), 5);
    // Placing a line by position could break the order, so Insert and Put throw while the list is
    // sorted.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.Put(0, "x"), EListError);
    list.SetSorted(false);
    list.Insert(0, "z");
    EXPECT_EQ(list[0], "z");
}

TEST(StringList, AssignAndAddStrings) {
    TStringList a, b;
    a.SetText("x\ny");
    b.Add("old");
    b.Assign(a);
    // Source and target are the same list: the two lines present at the start are appended once,
    // and the growing end is not followed.
    b.AddStrings(b);
    EXPECT_EQ(Lines(b), (std::vector<std::string>{"x", "y", "x", "y"}));
}

class StringListFiles : public TempDirTest {};

TEST_F(StringListFiles, LoadConvertsAndSaveWritesCrLf) {
    Put(Path("utf8.txt"), "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\ne\r\n");
    // These bytes are not valid UTF-8, so the load reads them as Windows-1252, where 0x80 is the
    // euro sign.
    Put(Path("ansi.txt"), "Gr\xFC\xDF\r\n\x80");
    TStringList list;
    list.LoadFromFile(Path("utf8.txt"));
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Grüß", "e"}));
    list.LoadFromFile(Path("ansi.txt"));
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Grüß", "€"}));

    list.SaveToFile(Path("out.txt"));
    // The saved file is UTF-8 without a byte order mark, whatever the encoding of the file loaded
    // before.
    EXPECT_EQ(Get(Path("out.txt")), "Gr\xC3\xBC\xC3\x9F\r\n\xE2\x82\xAC\r\n");
    EXPECT_THROW(list.LoadFromFile(Path("missing.txt")), EInOutError);
    // The failed load has kept the two lines of the previous one.
    EXPECT_EQ(list.Count(), 2);
}
