// Files: the item reader, raw reads, letter-case lookup and their failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/machine/control.h"
#include "platform/platform.h"
#include "support.h"

namespace {

// Channels are known by number through free functions, so one left open would outlast its test and
// the next openTextFile(1) would end in "File already open". TearDown runs before the fixture's
// members are destroyed, so the files are closed while the data directory still exists.
class Files : public testing::Test {
protected:
    void TearDown() override { closeFiles(); }
    DataDirectory data;
};

}  // namespace

TEST_F(Files, ItemsEndAtCommasAndLineEndsAfterLeadingBlanks)
{
    // Quotes protect the comma in "two, three", and blanks around an item are dropped. "\r\n"
    // counts as one end, so nothing comes between four and five, but the comma that opens the last
    // line yields an empty item before seven.
    data.write("items.txt", "  one, \"two, three\" ,four  \r\n\"five\"\nsix\r\n,seven");
    openTextFile(1, currentDirectory() + "\\items.txt");
    for (const char* expected : {"one", "two, three", "four", "five", "six", "", "seven"})
        EXPECT_EQ(readTextItem(1), expected);
    EXPECT_EQ(fatalMessageOf([] { readTextItem(1); }), "Input past end of file: items.txt");
}

TEST_F(Files, NumbersAreReadAsTheirLeadingNumber)
{
    // Here a blank ends a number too, so "3E2 4" gives 300 and 4, while the line end after "-2.5,"
    // and the empty line give no extra zeros. "7x" stops at the x, "abc" has no leading number and
    // reads as 0, and D marks an exponent like E.
    data.write("numbers.txt", "1, -2.5,\r\n 3E2 4\n\n  7x,abc,1D1");
    openTextFile(1, currentDirectory() + "\\numbers.txt");
    for (const double expected : {1.0, -2.5, 300.0, 4.0, 7.0, 0.0, 10.0})
        EXPECT_EQ(readNumber(1), expected);
    EXPECT_EQ(fatalMessageOf([] { readNumber(1); }), "Input past end of file: numbers.txt");
}

TEST_F(Files, WholeNumbersRoundHalvesToEvenAndRefuseTheUnrepresentable)
{
    const struct {
        double value;
        int whole;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {0.4999, 0}, {13.0, 13}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeNumber(c.value, "x"), c.whole) << c.value;
    // Converting such a value to int is undefined in C++, so it has to be refused before the
    // conversion. The second argument is the file the message names.
    for (const double bad : {1e300, -1e12, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(fatalMessageOf([&] { wholeNumber(bad, "chessdat.dat"); }),
                  "Overflow: chessdat.dat")
            << bad;
}

TEST_F(Files, RawBytesAndLittleEndianWords)
{
    data.writeBytes("raw.bin", {0x34, 0x12, 0xFF, 0x00, 0x07});
    openRawFile(3, currentDirectory() + "\\raw.bin");
    EXPECT_EQ(readWord(3), 0x1234);
    EXPECT_EQ(readWord(3), 0x00FF);
    // One byte, 0x07, is left: half a word is an error, not a short value.
    EXPECT_EQ(fatalMessageOf([] { readWord(3); }), "Input past end of file: raw.bin");
    // The failed read leaves the channel open, so the complaint is about its mode, not about a bad
    // file number.
    EXPECT_EQ(fatalMessageOf([] { readNumber(3); }), "Bad file mode: raw.bin");
}

TEST_F(Files, ANameDifferingOnlyInLetterCaseIsTakenWhenTheExactOneIsAbsent)
{
    data.write("TITLE.GIF", "upper");
    openTextFile(1, currentDirectory() + "\\title.gif");
    EXPECT_EQ(readTextItem(1), "upper");
    closeFiles();
    // Both spellings now exist side by side, which needs a file system that tells letter case
    // apart; the exact name must win.
    data.write("title.gif", "exact");
    openTextFile(1, currentDirectory() + "\\title.gif");
    EXPECT_EQ(readTextItem(1), "exact");
    closeFiles();
    EXPECT_EQ(fatalMessageOf([] { openTextFile(1, currentDirectory() + "\\absent.txt"); }),
              "File not found: absent.txt");
}

TEST_F(Files, ALookupSeesTheDirectoryAsItIsNowNotAsItWasListed)
{
    const auto open = [] {
        openTextFile(1, currentDirectory() + "\\setup.dat");
        const std::string text = readTextItem(1);
        closeFiles();
        return text;
    };
    // A directory unchanged for an hour, whose listing is kept.
    const auto settle = [&] {
        std::filesystem::last_write_time(
            data.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    data.write("Setup.DAT", "first");
    settle();
    EXPECT_EQ(open(), "first");
    EXPECT_EQ(open(), "first");
    // Same name but for its case, so a listing kept from the opens above would still point to the
    // removed Setup.DAT.
    data.remove("Setup.DAT");
    data.write("SETUP.dat", "second");
    EXPECT_EQ(open(), "second");
    settle();
    EXPECT_EQ(open(), "second");
    data.remove("SETUP.dat");
    // The kept listing still has SETUP.dat at this point. The message gives the name as it was
    // asked for.
    EXPECT_EQ(fatalMessageOf(open), "File not found: setup.dat");
}

TEST_F(Files, ChannelsOpenOnceAndCloseOneOrAll)
{
    data.write("a.txt", "a");
    openTextFile(1, currentDirectory() + "\\a.txt");
    // The channel number is what is taken, not the file: further down two channels hold a.txt at
    // once.
    EXPECT_EQ(fatalMessageOf([] { openTextFile(1, currentDirectory() + "\\a.txt"); }),
              "File already open: a.txt");
    closeFile(1);
    openTextFile(1, currentDirectory() + "\\a.txt");
    openTextFile(2, currentDirectory() + "\\a.txt");
    closeFiles();
    // With the channel closed there is no file to name, so the message gives the number.
    EXPECT_EQ(fatalMessageOf([] { readTextItem(2); }), "Bad file number: 2");
}
