// Opening web addresses as a user's click does, with a stand-in for xdg-open:
// the address arrives whole as one argument, a failure to open is reported
// and told to the caller once, and no child is left unreaped. No browser
// starts.
#include "UniqueTempFolder.h"
#include "WebAddressOpener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class WebAddressOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = mrvtest::makeUniqueTempFolder("mrv-opener");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { fs::remove_all(folder); }

    // A stand-in opener that writes its argument count and first argument to
    // a file beside it and ends with the status given.
    std::string opener(int status)
    {
        const fs::path script = folder / ("opener-" + std::to_string(status));
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << (folder / "seen").string()
                              << "\"\nexit " << status << "\n";
        ::chmod(script.c_str(), 0700);
        return script.string();
    }

    std::string seen() const
    {
        std::ifstream in(folder / "seen");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    WebAddressOpener::Report recorder()
    {
        return [this](const char* message) {
            const std::lock_guard<std::mutex> lock(mutex);
            reports.emplace_back(message);
        };
    }

    std::vector<std::string> reported()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return reports;
    }

    // Counts the times the caller is told its address was not opened.
    WebAddressOpener::Unopened counter()
    {
        return [this] {
            const std::lock_guard<std::mutex> lock(mutex);
            ++unopened;
        };
    }
    int toldUnopened()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return unopened;
    }

    fs::path folder;
    std::mutex mutex;
    std::vector<std::string> reports;
    int unopened = 0;
};

// Whether this process has any child left to reap (none but the openers' are started here).
bool anyChildLeft()
{
    return ::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

TEST_F(WebAddressOpenerTest, TheAddressIsOneArgumentAndTheChildIsReaped)
{
    // Text a shell would split, expand or run stays one argument, untouched.
    const std::string address = "https://example.invalid/a b?x=1;touch${IFS}pwned&y='$(id)'\"`id`\"";
    {
        WebAddressOpener open(opener(0), recorder());
        ASSERT_TRUE(open.open(address, counter()));
        ASSERT_TRUE(open.waitUntilAllReaped(std::chrono::seconds(10)));
        EXPECT_EQ(open.runningChildren(), 0u);
    }
    EXPECT_EQ(seen(), "1|" + address);
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(toldUnopened(), 0);
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(anyChildLeft());
}

TEST_F(WebAddressOpenerTest, FailuresToOpenAreReportedAndNothingIsLeftBehind)
{
    struct Case
    {
        const char* what;
        std::string program;
        std::string address;
        bool started;
    };
    const Case cases[] = {
        {"the opener ends in failure", opener(3), "https://example.invalid/manual", true},
        {"no opener installed", (folder / "missing").string(), "https://example.invalid/manual", false},
        {"not a web address", opener(0), "file:///etc/passwd", false},
        {"an option, not an address", opener(0), "--help", false},
        {"a scheme with nothing after it", opener(0), "https://", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        reports.clear();
        unopened = 0;
        fs::remove(folder / "seen");
        {
            WebAddressOpener open(c.program, recorder());
            EXPECT_EQ(open.open(c.address, counter()), c.started);
            ASSERT_TRUE(open.waitUntilAllReaped(std::chrono::seconds(10)));
        }
        EXPECT_EQ(reported(), std::vector<std::string>{"no browser"});
        EXPECT_EQ(toldUnopened(), 1) << "the caller is told, once";
        EXPECT_EQ(fs::exists(folder / "seen"), c.started) << "only a web address reaches the opener";
        EXPECT_FALSE(anyChildLeft());
    }
}

TEST_F(WebAddressOpenerTest, ManyOpensInARowAreAllReaped)
{
    WebAddressOpener open(opener(0), recorder());
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(open.open("https://example.invalid/" + std::to_string(i)));
    ASSERT_TRUE(open.waitUntilAllReaped(std::chrono::seconds(20)));
    EXPECT_TRUE(reported().empty());
    EXPECT_FALSE(anyChildLeft());
}
} // namespace
