// Opening links: the verb, the target, and what a failure returns.
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "Shell.h"

namespace {

// Puts a recording opener in place of the desktop's and checks what ShellExecute hands to it and
// what it returns. The recorder notes the target before it answers with `succeed`, so an open that
// fails still shows in `opened`, and a target absent from there was turned away before the opener
// was reached.
class CUrlRecorder : public IUrlOpener {
public:
    bool Open(const std::string& target) override {
        opened.push_back(target);
        return succeed;
    }
    std::vector<std::string> opened;
    bool succeed = true;
};

TEST(ShellTest, OpenGoesToTheOpenerAndReportsSuccessAboveThirtyTwo) {
    CUrlRecorder recorder;
    CUrlOpenerScope scope(recorder);
    // ShellExecute returns a number dressed as an HINSTANCE: above 32 is success, lower values
    // such as SE_ERR_NOASSOC (31) are errors.
    const auto code = [](HINSTANCE h) { return reinterpret_cast<std::intptr_t>(h); };
    EXPECT_GT(code(ShellExecute(nullptr, "open", "mailto:someone@example.org", nullptr, nullptr,
                                SW_SHOW)),
              32);
    EXPECT_GT(
        code(ShellExecute(nullptr, nullptr, "https://example.org/", nullptr, nullptr, SW_SHOW)),
        32);
    recorder.succeed = false;
    EXPECT_EQ(
        code(ShellExecute(nullptr, "open", "https://example.org/x", nullptr, nullptr, SW_SHOW)),
        SE_ERR_NOASSOC);
    EXPECT_EQ(code(ShellExecute(nullptr, "print", "a.txt", nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    // Links are outside input: a local file, a program or another scheme is never started.
    recorder.succeed = true;
    for (const char* target : {"/usr/bin/xterm", "file:///etc/passwd", "javascript:alert(1)",
                               "https:///no-host", "relative/path"}) {
        EXPECT_EQ(code(ShellExecute(nullptr, "open", target, nullptr, nullptr, SW_SHOW)),
                  SE_ERR_NOASSOC)
            << target;
    }
    // The address ending in x is listed although its open failed. The print verb, the empty target
    // and the loop's five leave no entry.
    EXPECT_EQ(recorder.opened,
              (std::vector<std::string>{"mailto:someone@example.org", "https://example.org/",
                                        "https://example.org/x"}));
}

}  // namespace
