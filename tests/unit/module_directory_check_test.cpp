// The module directory digest: the listing's lines and order, which files count, and the
// digest's padding.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/module_directory_check.h"
#include "host/sha256.h"

namespace {

std::string a_text(size_t n) { return std::string(n, 'a'); }

// The lengths stay clear of whole blocks in the table. With 63 bytes the padding already spills
// into a second block, and with 65 the second block has begun.
TEST(Sha256, StandardDigestExceptForWholeBlocks)
{
    const struct {
        size_t length;
        const char* standard;
    } cases[] = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {3, "9834876dcfb05cb167a5c24953eba58c4ac89b1adf57f28f2f9d09af107ee8f0"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    };
    for (auto& c : cases) {
        std::string text = a_text(c.length);
        EXPECT_EQ(sha256_hex(text.data(), text.size()), c.standard) << c.length;
    }
    std::string block = a_text(64), two = a_text(128);
    // At 64 and 128 bytes the listing digest must differ from the standard value given here. It is
    // still a full digest of 64 digits.
    EXPECT_NE(sha256_hex(block.data(), 64), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
    EXPECT_NE(sha256_hex(two.data(), 128), "6836cf13bac400e9105071cd6af47084dfacad4e5e302c94bfed24e013afb73e");
    EXPECT_EQ(sha256_hex(block.data(), 64).size(), 64u);
}

// Each test works in a new temporary directory, which TearDown removes with everything below it,
// hidden directories included.
class ModuleDirectory : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char pattern[] = "/tmp/modules-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    // A file of the given size, last written on 2024-03-31 at 20:15:07 UTC.
    void make_file(const std::string& relative, off_t size)
    {
        std::string path = dir + "/" + relative;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        // Sets the size without writing any content, so a large file costs hardly any disk space.
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
        // The times are set last, because ftruncate changes them. A fixed time makes the listing
        // predictable down to the second.
        timeval times[2] = {{1711916107, 0}, {1711916107, 0}};
        utimes(path.c_str(), times);
    }
};

TEST_F(ModuleDirectory, ListsModuleFilesSortedWithTheirTimeAndSize)
{
    mkdir((dir + "/sub").c_str(), 0755);
    // A directory whose name starts with a dot is still searched: the file in it appears in the
    // expected listing.
    mkdir((dir + "/sub/.hidden").c_str(), 0755);
    make_file("a.JS", 5);
    make_file("b.jo", 3221225472);  // sparse: 3 GiB
    // A name that is nothing but the extension counts as a module file.
    make_file(".js", 0);
    make_file("c.json", 1);
    make_file("d.j", 1);
    make_file("e.jsx", 1);
    make_file("sub/.hidden/x.js", 7);
    std::string listing = module_listing_text(dir.c_str());
    // The hour is the UTC hour plus 9 without carrying into the next day: 20 + 9 gives 29, still
    // on 03/31. Sizes appear as signed 32-bit numbers: 3221225472 - 4294967296 = -1073741824. The
    // extension matches in either case, and .json, .j and .jsx files are left out.
    EXPECT_EQ(listing, dir + "\\.js;2024/03/31 29:15:07;0:0\n" +
                           dir + "\\a.JS;2024/03/31 29:15:07;0:5\n" +
                           dir + "\\b.jo;2024/03/31 29:15:07;0:-1073741824\n" +
                           dir + "\\sub\\.hidden\\x.js;2024/03/31 29:15:07;0:7\n");
    // A trailing separator gives the same single '\' between directory and name.
    EXPECT_EQ(module_listing_text((dir + "\\").c_str()), listing);
    EXPECT_TRUE(module_directory_matches(dir.c_str(), sha256_hex(listing.data(), listing.size()).c_str()));
    // The time is set to the same second again, so the changed size alone must alter the digest.
    make_file("a.JS", 6);  // resized
    EXPECT_FALSE(module_directory_matches(dir.c_str(), sha256_hex(listing.data(), listing.size()).c_str()));
}

TEST_F(ModuleDirectory, MissingDirectoryDigestsTheEmptyText)
{
    // A directory that does not exist gives an empty listing, not an error, so it matches the
    // digest of zero bytes.
    EXPECT_TRUE(module_directory_matches((dir + "/none").c_str(),
                                         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

}  // namespace
