// Byte buffers and strings shared with the text parts: ownership, bounds and
// the UTF-8 they build.

#include "core/SkData.h"
#include "core/SkString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// Checks byte buffers and strings through small inputs: a copy is detached from its source, ranges
// are cut to the bytes that exist, and missing input gives null. The file test writes its own four
// bytes to the temporary directory, reads them back, then deletes the file to get a path that no
// longer opens. The string test mixes appended code points with printf-style formatting.
TEST(CoreData, CopiesAreIndependentAndSubsetsClamp)
{
    char bytes[] = "abcdef";
    sk_sp<SkData> copy = SkData::MakeWithCopy(bytes, 6);
    bytes[0] = 'X';
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(copy->data()), copy->size()), "abcdef");

    // Offset 4 of 6 leaves two bytes, so the request for 100 is cut to 2. Offset 7 lies past the
    // end and gives null, not an empty buffer.
    sk_sp<SkData> tail = SkData::MakeSubset(copy.get(), 4, 100);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->size(), 2u);
    EXPECT_EQ(SkData::MakeSubset(copy.get(), 7, 1), nullptr);
    EXPECT_EQ(SkData::MakeSubset(nullptr, 0, 1), nullptr);

    // Zero-filled so that the three copied bytes are followed by the terminator EXPECT_STREQ
    // needs.
    char buffer[8] = {};
    EXPECT_EQ(copy->copyRange(3, 10, buffer), 3u);
    EXPECT_STREQ(buffer, "def");
    EXPECT_EQ(copy->copyRange(6, 1, buffer), 0u);

    EXPECT_EQ(SkData::MakeWithCopy(nullptr, 4), nullptr);
    sk_sp<SkData> empty = SkData::MakeEmpty();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->equals(SkData::MakeWithCopy(nullptr, 0).get()));
    EXPECT_FALSE(copy->equals(tail.get()));
}

TEST(CoreData, ReadsWholeFilesAndRefusesMissingOnes)
{
    const std::string path = testing::TempDir() + "core_data_test.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The length is given explicitly because the first byte is zero and would end a C string at
    // once.
    std::fwrite("\x00\x01\x02\xFF", 1, 4, file);
    std::fclose(file);
    sk_sp<SkData> data = SkData::MakeFromFileName(path.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->size(), 4u);
    EXPECT_EQ(data->bytes()[3], 0xFF);
    std::remove(path.c_str());
    EXPECT_EQ(SkData::MakeFromFileName(path.c_str()), nullptr);
    EXPECT_EQ(SkData::MakeFromFileName(nullptr), nullptr);
}

TEST(CoreString, BuildsUtf8AndFormats)
{
    SkString s("Hz");
    s.appendUnichar(0x2026);   // three bytes
    s.appendUnichar(0x1F3B5);  // four bytes
    s.appendUnichar(0xD800);   // a lone surrogate is skipped
    s.appendUnichar(-1);
    EXPECT_EQ(s.size(), 2u + 3u + 4u);
    EXPECT_STREQ(s.c_str(), "Hz\xE2\x80\xA6\xF0\x9F\x8E\xB5");

    SkString f;
    f.printf("%d-%s", 42, "dB");
    // 0.25 is exact in binary, so one decimal is a tie; the expected text takes the even digit,
    // 0.2.
    f.appendf(" %.1f", 0.25);
    EXPECT_EQ(f, SkString("42-dB 0.2"));
    EXPECT_EQ(SkStringPrintf("%05d", 7), SkString("00007"));
    EXPECT_EQ(f.find("dB"), 3);
    EXPECT_EQ(f.find(nullptr), -1);
    EXPECT_TRUE(SkString(nullptr).isEmpty());
}
}  // namespace
